// Times whole commands side by side: every command once per round, their
// order turned round from one round to the next, so that ours and the
// reference always meet the same moment of a shared, noisy machine.
//
//   alternate [--prepare COMMAND] ROUNDS COMMAND...
//
// With --prepare, that command runs before every run of the others (warm-up
// runs included), untimed: it puts back what a run changes, as hyperfine's
// --prepare does.
//
// Each command is a shell command line, run by /bin/sh -c with its output
// thrown away. As hyperfine does, the time /bin/sh -c takes to start and end
// is measured in the same rounds (with an empty command) and taken off.
// Prints, per command, one line: the median, fastest and slowest run, in
// milliseconds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

double runMs(const std::string &command)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char *argv[] = {"sh", "-c", command.c_str(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char **>(argv), environ) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::string prepare;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--prepare") {
        prepare = argv[2];
        first = 3;
    }
    if (argc < first + 2) {
        std::fputs("usage: alternate [--prepare COMMAND] ROUNDS COMMAND...\n", stderr);
        return 2;
    }
    const int rounds = std::atoi(argv[first]);
    std::vector<std::string> commands{""}; // the shell alone, first
    for (int i = first + 1; i < argc; ++i)
        commands.emplace_back(argv[i]);
    const std::size_t n = commands.size();
    std::vector<std::vector<double>> samples(n);
    auto run = [&](std::size_t i) {
        if (i != 0 && !prepare.empty())
            runMs(prepare);
        return runMs(commands[i]);
    };
    for (std::size_t i = 0; i < n; ++i) {
        run(i);
        run(i);
    }
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = round % 2 == 0 ? k : n - 1 - k;
            samples[i].push_back(run(i));
        }
    }
    const double shell = median(samples[0]);
    for (std::size_t i = 1; i < n; ++i) {
        std::vector<double> &s = samples[i];
        for (double &v : s)
            v = std::max(0.0, v - shell);
        std::printf("%.3f %.3f %.3f\n", median(s), *std::min_element(s.begin(), s.end()),
                    *std::max_element(s.begin(), s.end()));
    }
    return 0;
}
