#pragma once
// A disk that is full for one piece of code: `corpo` runs in a child process whose files cannot
// grow past `limite` bytes (a write beyond it fails with EFBIG, as a full disk fails with ENOSPC).
// The child shares nothing with the test but its files and what it prints; its expectations
// (EXPECT_*) print as usual, and the result says whether any failed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace talvex::test {

// Inside the child: files may grow again.
inline void DiscoLivre() {
    rlimit r{};
    ::getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = r.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &r);
}

// 0 when every expectation of `corpo` held; 1 when one failed; 2 when it threw; -1 when the child
// did not end by itself.
inline int ComDiscoCheio(rlim_t limite, const std::function<void()>& corpo) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit r{};
        ::getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = limite;
        ::setrlimit(RLIMIT_FSIZE, &r);
        int codigo = 2;
        try {
            corpo();
            codigo = ::testing::Test::HasFailure() ? 1 : 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "exceção: %s\n", e.what());
        } catch (...) {
        }
        std::fflush(nullptr);
        ::_exit(codigo);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace talvex::test
