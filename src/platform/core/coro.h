#pragma once
// The coroutine header of this standard library: <coroutine>, or the experimental one of
// older libc++ (the web build's). Code names the types through eng::coro.
#if __has_include(<coroutine>)
#include <coroutine>
namespace eng {
namespace coro = std;
}
#else
#include <experimental/coroutine>
namespace eng {
namespace coro = std::experimental;
}
#endif
