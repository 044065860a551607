#pragma once
// Runs `write` as on a disk that fills up: files may grow to `maxBytes` only, and a write
// past that fails with EFBIG (the signal the kernel would send is ignored meanwhile).

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

namespace test_support {

template <class F> void onFullDisk(rlim_t maxBytes, F&& write) {
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = maxBytes;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    write();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

} // namespace test_support
