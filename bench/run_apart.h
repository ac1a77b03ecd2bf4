#pragma once
// A benchmark's run in a child process of its own: the world is the process's, so each run
// starts from a fresh world seeded alike. The child hands its figures back through a pipe as a
// row of doubles.
//
// A benchmark that runs its world several times apart and takes each figure's least over the
// runs tells the world's own costs from the machine's: a cost of the world comes back at the
// same place in every run, while a stall from outside (a busy host holding the virtual
// processor back, counted in the thread's processor time all the same) falls elsewhere each time.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

// Runs `work` in a child and answers the figures it returned; none when the child failed or
// returned none.
template <typename Work>
std::vector<double> RunApart(Work work) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::vector<double> figures = work();
        const char* p = reinterpret_cast<const char*>(figures.data());
        size_t left = figures.size() * sizeof(double);
        while (left > 0) {
            const ssize_t n = write(fds[1], p, left);
            if (n <= 0) _exit(1);
            p += n;
            left -= static_cast<size_t>(n);
        }
        _exit(figures.empty() ? 1 : 0);
    }
    close(fds[1]);
    std::vector<double> figures;
    if (pid > 0) {
        double value = 0;
        size_t have = 0;
        char* into = reinterpret_cast<char*>(&value);
        for (;;) {
            const ssize_t n = read(fds[0], into + have, sizeof value - have);
            if (n <= 0) break;
            have += static_cast<size_t>(n);
            if (have == sizeof value) {
                figures.push_back(value);
                have = 0;
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) figures.clear();
    }
    close(fds[0]);
    return figures;
}

// Each figure's least over the runs (every run as long as the first): what the world itself
// cost there, with the stalls from outside left behind in the other runs.
inline std::vector<double> LeastOverRuns(const std::vector<std::vector<double>>& runs) {
    std::vector<double> least = runs.empty() ? std::vector<double>{} : runs.front();
    for (const std::vector<double>& run : runs)
        for (size_t n = 0; n < least.size() && n < run.size(); ++n)
            least[n] = std::min(least[n], run[n]);
    return least;
}
