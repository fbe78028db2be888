/*
 * Turns a parsed JSON record into typed values for a component, and authoring mistakes into error
 * lines. A read checks the JSON kind before converting; on a mismatch it reports through
 * LoadContext and falls back to a default or an empty result, so one load can gather several
 * mistakes. Nested records are further Fields over the same context with a longer path prefix.
 * References take two phases: Ref and its relatives only queue an id with a callback, and
 * ResolveReferences runs the callbacks later. Fields holds references to the JSON and the context,
 * so both must outlive it.
 */
#include "engine/scene/fields.h"

#include "engine/core/hex_color.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace engine {
namespace {

using Json = nlohmann::json;

// One shared empty object stands in for missing or wrongly typed records. It is static because
// Fields stores a reference to its data, and a temporary would leave that reference dangling.
const Json& EmptyRecord() {
  static const Json empty = Json::object();
  return empty;
}

// What an authored value is, in words for an error message.
const char* KindName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "true/false";
    case Json::value_t::string: return "text";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "a record";
    default: return "something else";
  }
}

// Names the kind that was found, not the value: the text "12" where a number belongs gives:
// expected a number (found text).
std::string Expected(std::string_view what, const Json& found) {
  return fmt::format("expected {} (found {})", what, KindName(found));
}

// A whole number that fits an int, or nothing.
bool AsInt(const Json& value, int& out) {
  if (value.is_number_integer()) {
    const auto v = value.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
  }
  if (value.is_number_unsigned()) {
    const auto v = value.get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(v);
    return true;
  }
  // A float counts as whole when it has no fraction: 3.0 gives 3, while 3.5 is refused. The range
  // test comes before the cast because converting an out-of-range double to int is undefined.
  if (value.is_number_float()) {
    const double v = value.get<double>();
    if (!std::isfinite(v) || v != std::floor(v) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
      return false;
    out = static_cast<int>(v);
    return true;
  }
  // Text such as "5" is not converted; out is left as it was.
  return false;
}



}  // namespace

// ---- LoadContext -------------------------------------------------------------------------

void LoadContext::AddFieldError(std::string_view objectLabel, std::string_view field,
                                std::string_view problem) {
  // The field text is used exactly as given, so a caller inside a nested record has to build the
  // full path first, as Fail does through FieldName.
  errors_.push_back(
      fmt::format("{}: object \"{}\": field \"{}\": {}", fileName_, objectLabel, field, problem));
}

// The map is keyed by std::string, so the view is copied into one for the lookup.
// ResolveReferences takes a null result as a dangling reference.
SceneObject* LoadContext::FindId(std::string_view id) const {
  const auto it = ids_.find(std::string(id));
  return it == ids_.end() ? nullptr : it->second;
}

// Call this after the objects are registered with AddObject; an id added later is reported as
// missing here. A failed entry doesn't stop the loop, so one call reports all the bad references
// in the list.
bool LoadContext::ResolveReferences() {
  bool allResolved = true;
  // A resolver may not add references, but take the list out anyway so the loop is stable.
  std::vector<PendingRef> refs;
  refs.swap(refs_);
  for (PendingRef& ref : refs) {
    SceneObject* object = FindId(ref.id);
    if (!object) {
      AddFieldError(ref.objectLabel, ref.field, fmt::format("no object has the id \"{}\"", ref.id));
      allResolved = false;
      continue;
    }
    // The resolver stores the handle itself and returns text only on failure. It is given the
    // object but not the id, so the id is added to the message here.
    const std::string problem = ref.resolve(object);
    if (!problem.empty()) {
      AddFieldError(ref.objectLabel, ref.field, fmt::format("{} (id \"{}\")", problem, ref.id));
      allResolved = false;
    }
  }
  return allResolved;
}

// ---- Fields: plumbing --------------------------------------------------------------------

Fields::Fields(const nlohmann::json& data, LoadContext& context, std::string objectLabel)
    : Fields(data, context, std::move(objectLabel), std::string()) {}

// Both branches of the conditional are const lvalues of one type, so data_ binds to the caller's
// JSON without a copy. Data that isn't a record is not reported here; it reads like a record with
// no fields.
Fields::Fields(const nlohmann::json& data, LoadContext& context, std::string objectLabel,
               std::string fieldPrefix)
    : data_(data.is_object() ? data : EmptyRecord()),
      context_(context),
      objectLabel_(std::move(objectLabel)),
      fieldPrefix_(std::move(fieldPrefix)) {}

bool Fields::Has(std::string_view name) const { return Value(name) != nullptr; }

// Unlike Value, this returns a pointer to an authored null, so a caller can tell null from a
// missing key. The pointer leads into the caller's JSON and lasts only as long as that does.
const nlohmann::json* Fields::Raw(std::string_view name) const {
  const auto it = data_.find(name);
  return it == data_.end() ? nullptr : &*it;
}

const nlohmann::json* Fields::Value(std::string_view name) const {
  const Json* value = Raw(name);
  return value && !value->is_null() ? value : nullptr;
}

// The prefix brings its own trailing dot, added by Record and Records, so plain joining gives the
// full path.
std::string Fields::FieldName(std::string_view name) const {
  return fieldPrefix_.empty() ? std::string(name) : fieldPrefix_ + std::string(name);
}

// Expects the bare field name and adds the prefix itself. A path that already went through
// FieldName must go to AddFieldError instead, or the prefix would appear twice.
void Fields::Fail(std::string_view field, std::string_view message) {
  context_.AddFieldError(objectLabel_, FieldName(field), message);
}

// ---- Fields: single values ---------------------------------------------------------------

bool Fields::Bool(std::string_view name, bool defaultValue) {
  const Json* value = Value(name);
  if (!value) return defaultValue;
  if (!value->is_boolean()) {
    Fail(name, Expected("true or false", *value));
    return defaultValue;
  }
  return value->get<bool>();
}

int Fields::Int(std::string_view name, int defaultValue) {
  const Json* value = Value(name);
  if (!value) return defaultValue;
  int result = 0;
  if (!AsInt(*value, result)) {
    // Two messages, so that a number of the wrong sort, such as 2.5 or 3000000000, isn't described
    // as merely "a number" when a number was wanted.
    Fail(name, value->is_number() ? "expected a whole number that fits 32 bits"
                                  : Expected("a whole number", *value));
    return defaultValue;
  }
  return result;
}

// Reads in double precision and narrows at the end. A float default survives the round trip,
// because a double represents float values exactly.
float Fields::Float(std::string_view name, float defaultValue) {
  return static_cast<float>(Double(name, defaultValue));
}

double Fields::Double(std::string_view name, double defaultValue) {
  const Json* value = Value(name);
  if (!value) return defaultValue;
  if (!value->is_number()) {
    Fail(name, Expected("a number", *value));
    return defaultValue;
  }
  return value->get<double>();
}

std::string Fields::String(std::string_view name, std::string_view defaultValue) {
  const Json* value = Value(name);
  if (!value) return std::string(defaultValue);
  // Nothing is converted to text: a field authored as 5 is an error, not "5".
  if (!value->is_string()) {
    Fail(name, Expected("text", *value));
    return std::string(defaultValue);
  }
  return value->get<std::string>();
}

// Writes to out only when the whole list is right. An absent field and a bad one both return false
// and leave out alone, which Vec2 and Vec3 rely on by putting the default there first. size can be
// at most 4, the length of the buffer below.
bool Fields::Vector(std::string_view name, int size, float* out) {
  const Json* value = Value(name);
  if (!value) return false;
  const std::string what = fmt::format("a list of {} numbers", size);
  if (!value->is_array() || value->size() != static_cast<size_t>(size)) {
    Fail(name, value->is_array() ? fmt::format("expected {} (found {} entries)", what, value->size())
                                 : Expected(what, *value));
    return false;
  }
  // Entries are staged here so that a bad one partway, as in [1, 2, "x"], can't leave a mix of
  // authored and default numbers in out.
  float read[4] = {};
  for (int i = 0; i < size; ++i) {
    const Json& element = (*value)[static_cast<size_t>(i)];
    if (!element.is_number()) {
      Fail(name, fmt::format("entry {}: {}", i, Expected("a number", element)));
      return false;
    }
    read[i] = element.get<float>();
  }
  for (int i = 0; i < size; ++i) out[i] = read[i];
  return true;
}

glm::vec2 Fields::Vec2(std::string_view name, glm::vec2 defaultValue) {
  glm::vec2 result = defaultValue;
  // The return value can be ignored: result holds either the default or the full authored list.
  // Writing through &result.x relies on glm storing the components next to each other.
  Vector(name, 2, &result.x);
  return result;
}

glm::vec3 Fields::Vec3(std::string_view name, glm::vec3 defaultValue) {
  glm::vec3 result = defaultValue;
  Vector(name, 3, &result.x);
  return result;
}

glm::vec4 Fields::Color(std::string_view name, glm::vec4 defaultValue) {
  const Json* value = Value(name);
  if (!value) return defaultValue;
  if (value->is_string()) {
    glm::vec4 result;
    // result is returned only when ParseHexColor succeeds, so whatever it holds after a failure is
    // dropped in favour of the default.
    if (ParseHexColor(value->get_ref<const std::string&>(), result)) return result;
    Fail(name, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    return defaultValue;
  }
  if (!value->is_array() || value->size() < 3 || value->size() > 4) {
    Fail(name, Expected("a colour (\"#RRGGBB\" or [r, g, b] or [r, g, b, a])", *value));
    return defaultValue;
  }
  // Starting at 1 gives a three-entry list full alpha: [1, 0.5, 0] becomes (1, 0.5, 0, 1).
  glm::vec4 result(1.0f);
  for (size_t i = 0; i < value->size(); ++i) {
    const Json& channel = (*value)[i];
    // The kind is tested first because get<double> throws on text. Both limits are inclusive, and
    // a channel such as 128 is refused, not scaled down.
    if (!channel.is_number() || channel.get<double>() < 0.0 || channel.get<double>() > 1.0) {
      Fail(name, fmt::format("colour channel {} must be a number from 0 to 1", i));
      return defaultValue;
    }
    result[static_cast<int>(i)] = channel.get<float>();
  }
  return result;
}

// ---- Fields: lists -----------------------------------------------------------------------

bool Fields::NumberList(std::string_view name, std::vector<double>& out, bool wholeNumbers) {
  // Cleared first, so an absent field gives an empty list and still counts as success.
  out.clear();
  const Json* value = Value(name);
  if (!value) return true;
  const char* what = wholeNumbers ? "a whole number" : "a number";
  if (!value->is_array()) {
    Fail(name, Expected(wholeNumbers ? "a list of whole numbers" : "a list of numbers", *value));
    return false;
  }
  out.reserve(value->size());
  for (size_t i = 0; i < value->size(); ++i) {
    const Json& element = (*value)[i];
    int whole = 0;
    // For whole numbers the test also fills whole, which the push below uses; for other lists
    // whole stays unused.
    if (wholeNumbers ? !AsInt(element, whole) : !element.is_number()) {
      context_.AddFieldError(objectLabel_, fmt::format("{}[{}]", FieldName(name), i),
                             Expected(what, element));
      // One bad entry empties the list. Keeping the rest would give a shorter list whose later
      // entries sit at the wrong index.
      out.clear();
      return false;
    }
    out.push_back(wholeNumbers ? whole : element.get<double>());
  }
  return true;
}

// The detour through double loses nothing, because a double holds 32-bit integers exactly.
std::vector<int> Fields::Ints(std::string_view name) {
  std::vector<double> numbers;
  NumberList(name, numbers, true);
  return std::vector<int>(numbers.begin(), numbers.end());
}

std::vector<float> Fields::Floats(std::string_view name) {
  std::vector<double> numbers;
  NumberList(name, numbers, false);
  std::vector<float> result;
  result.reserve(numbers.size());
  for (double n : numbers) result.push_back(static_cast<float>(n));
  return result;
}

std::vector<double> Fields::Doubles(std::string_view name) {
  std::vector<double> numbers;
  // The result can be ignored: after an error numbers is empty, and the error is already recorded
  // in the context.
  NumberList(name, numbers, false);
  return numbers;
}

std::vector<std::string> Fields::Strings(std::string_view name) {
  std::vector<std::string> result;
  const Json* value = Value(name);
  if (!value) return result;
  if (!value->is_array()) {
    Fail(name, Expected("a list of texts", *value));
    return result;
  }
  result.reserve(value->size());
  for (size_t i = 0; i < value->size(); ++i) {
    const Json& element = (*value)[i];
    if (!element.is_string()) {
      context_.AddFieldError(objectLabel_, fmt::format("{}[{}]", FieldName(name), i),
                             Expected("text", element));
      // As in NumberList, the texts read so far are dropped rather than returned as a partial
      // list.
      return {};
    }
    result.push_back(element.get<std::string>());
  }
  return result;
}

// ---- Fields: nested records --------------------------------------------------------------

Fields Fields::Record(std::string_view name) {
  const Json* value = Value(name);
  if (value && !value->is_object()) {
    Fail(name, Expected("a record", *value));
    // From here on the field is treated as missing, so a wrong kind costs one error instead of one
    // for each field the caller goes on to read.
    value = nullptr;
  }
  // The context and label are passed on, so errors inside still name the owning object. For
  // "light" under the prefix "parts[1]." the new prefix is "parts[1].light.".
  return Fields(value ? *value : EmptyRecord(), context_, objectLabel_, FieldName(name) + ".");
}

std::vector<Fields> Fields::Records(std::string_view name) {
  std::vector<Fields> result;
  const Json* value = Value(name);
  if (!value) return result;
  if (!value->is_array()) {
    Fail(name, Expected("a list of records", *value));
    return result;
  }
  result.reserve(value->size());
  for (size_t i = 0; i < value->size(); ++i) {
    const Json& element = (*value)[i];
    // The path uses the authored index, while entries that aren't records are left out of the
    // result. For [{}, 5, {}] two Fields come back with the paths [0] and [2], so a position in
    // the result may differ from the one in the file.
    const std::string path = fmt::format("{}[{}]", FieldName(name), i);
    if (!element.is_object()) {
      context_.AddFieldError(objectLabel_, path, Expected("a record", element));
      continue;
    }
    result.push_back(Fields(element, context_, objectLabel_, path + "."));
  }
  return result;
}

// ---- Fields: references ------------------------------------------------------------------

void Fields::Ref(std::string_view name, Handle<SceneObject>& out) {
  RefWith(name, [&out](SceneObject* object) -> std::string {
    out = object->GetHandle();
    return {};
  });
}

void Fields::RefList(std::string_view name, std::vector<Handle<SceneObject>>& out) {
  // Entries are found again by index when the callbacks run, so the list must not be shortened
  // between this call and ResolveReferences.
  RefListWith(
      name, [&out](size_t count) { out.assign(count, Handle<SceneObject>()); },
      [&out](size_t index, SceneObject* object) -> std::string {
        out[index] = object->GetHandle();
        return {};
      });
}

void Fields::RefWith(std::string_view name, std::function<std::string(SceneObject*)> resolve) {
  const Json* value = Raw(name);
  if (!value) return;  // absent: the default stays
  if (value->is_null()) {
    // Authored "none": the resolver is never called, so the handle keeps its empty default.
    return;
  }
  // The string test must come first, because get_ref throws when the value is of another kind.
  if (!value->is_string() || value->get_ref<const std::string&>().empty()) {
    Fail(name, Expected("an object id (text) or null", *value));
    return;
  }
  context_.AddPendingRef(
      {objectLabel_, FieldName(name), value->get<std::string>(), std::move(resolve)});
}

void Fields::RefListWith(std::string_view name, std::function<void(size_t)> resize,
                         std::function<std::string(size_t, SceneObject*)> resolve) {
  const Json* value = Value(name);
  if (!value) return;
  if (!value->is_array()) {
    Fail(name, Expected("a list of object ids", *value));
    return;
  }
  // The whole list is checked before anything is resized or queued, so a bad entry leaves the
  // caller's list untouched and no reference pending from it.
  for (size_t i = 0; i < value->size(); ++i) {
    const Json& element = (*value)[i];
    if (!element.is_null() && (!element.is_string() || element.get_ref<const std::string&>().empty())) {
      context_.AddFieldError(objectLabel_, fmt::format("{}[{}]", FieldName(name), i),
                             Expected("an object id (text) or null", element));
      return;
    }
  }
  // Null entries count towards the length: ["a", null, "b"] gives three slots, and only slots 0
  // and 2 get a callback.
  resize(value->size());
  // One shared resolver for every entry of the list.
  auto shared = std::make_shared<std::function<std::string(size_t, SceneObject*)>>(std::move(resolve));
  for (size_t i = 0; i < value->size(); ++i) {
    const Json& element = (*value)[i];
    if (element.is_null()) continue;
    // The index is captured by value and the resolver through the shared pointer, which keeps it
    // alive until the last pending entry that uses it is gone.
    context_.AddPendingRef({objectLabel_, fmt::format("{}[{}]", FieldName(name), i),
                            element.get<std::string>(),
                            [shared, i](SceneObject* object) { return (*shared)(i, object); }});
  }
}

}  // namespace engine
