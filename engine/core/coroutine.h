// coroutine.h - the one place that picks the coroutine header.
// g++ and current libc++ have <coroutine>; the web toolchain's libc++ only has the
// experimental one. Everything else includes this file and uses engine::coro.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
using std::noop_coroutine;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
using std::experimental::noop_coroutine;
}  // namespace engine::coro
#endif
