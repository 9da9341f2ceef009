// time/coro: the one place that includes the coroutine header (older toolchains ship it as
// <experimental/coroutine>).
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace hb::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace hb::coro
#else
#include <experimental/coroutine>
namespace hb::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace hb::coro
#endif
