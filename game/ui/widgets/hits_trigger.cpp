// hits_trigger.cpp - a trigger that reports its hit once and goes.
#include "game/ui/widgets/hits_trigger.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/physics/collider.h"
#include "engine/scene/fields.h"
#include "game/ui/panels/popup_text_handler.h"

namespace game {

// Turns the first matching touch on this object's trigger into a floating damage number and then
// destroys the object. Matches accepts a solid collider by its layer bit or its tag;
// OnTriggerEnter latches spent_ before it shows the text.
bool HitsTrigger::Matches(const engine::Collider& other) const {
  if (other.isTrigger) return false;
  const engine::SceneObject& object = other.Object();
  const int layer = object.Layer();
  // The range test comes first, since shifting by a negative amount or by 32 and more is
  // undefined. A mask of 12 (4 + 8) accepts layers 2 and 3.
  if (layer >= 0 && layer < 32 && (layerMask & (1u << layer)) != 0) return true;
  // An object with an empty tag is refused even if tagList holds an empty string.
  return std::find(tagList.begin(), tagList.end(), object.Tag()) != tagList.end() && !object.Tag().empty();
}

void HitsTrigger::OnTriggerEnter(engine::Collider& mine, engine::Collider& other) {
  // The latch matters because the object is not gone at once, and a second touch could otherwise
  // add another number.
  if (spent_ || &mine.Object() != &Object() || !Matches(other)) return;
  spent_ = true;
  text_ = fmt::format("{:g}", damage);
  if (PopupTextHandler* texts = PopupTextHandler::Instance())
    texts->AddHit(Object().Position(), text_, color, fontSize, duration);
  else
    engine::Log::Error("HitsTrigger: no PopupTextHandler to show the hit with");
  GetWorld().Destroy(&Object());
}

void HitsTrigger::Load(engine::Fields& fields) {
  damage = fields.Float("damage", damage);
  duration = fields.Float("duration", duration);
  color = fields.Color("color", color);
  fontSize = fields.Int("fontSize", fontSize);
  tagList = fields.Strings("tagList");
  // A double holds each 32-bit mask exactly, where a float would round large ones.
  layerMask = static_cast<uint32_t>(fields.Double("layerMask", layerMask));
}

}  // namespace game
