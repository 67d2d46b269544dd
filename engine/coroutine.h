// The C++20 coroutine support the sequences use, from whichever header the standard
// library has: <coroutine>, or <experimental/coroutine> in older libc++ (emscripten 3.1's)
// which the compiler still accepts for C++20 coroutines.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace engine::coro
#endif
