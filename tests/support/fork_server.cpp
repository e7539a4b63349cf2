#include "fork_server.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillora::test {

namespace {

// Plain system calls only: the server must not buffer output that a worker would inherit and
// write a second time, and must not start a thread before it forks.
void writeAll(int fd, const std::string &text)
{
    const char *data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            std::_Exit(70);
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

// The next line of the standard input without its newline; false once the input closed.
bool readLine(std::string &buffer, std::string &line)
{
    for (;;) {
        const std::size_t end = buffer.find('\n');
        if (end != std::string::npos) {
            line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            return true;
        }
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

std::vector<std::string> split(const std::string &line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

[[noreturn]] void work(const char *program, std::vector<std::string> fields,
                       int (*run)(int, char **))
{
    // Dies with the server, which dies with the test: a worker in an endless loop never
    // outlives the test that started it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1)
        std::_Exit(71);
    // The test's requests are the server's to read.
    const int nothing = ::open("/dev/null", O_RDONLY);
    ::dup2(nothing, STDIN_FILENO);
    ::close(nothing);
    writeAll(STDOUT_FILENO, "P " + std::to_string(::getpid()) + "\n");
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program));
    for (std::string &field : fields)
        argv.push_back(field.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(argv.size()) - 1;
    // exit, not _exit: the run ends as a program's main does (static destructors, the leak
    // check of the sanitizers).
    std::exit(run(argc, argv.data()));
}

int serve(const char *program, int (*run)(int, char **))
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::string buffer;
    std::string line;
    while (readLine(buffer, line)) {
        const pid_t worker = ::fork();
        if (worker < 0) {
            writeAll(STDERR_FILENO, std::string("fork failed: ") + std::strerror(errno) + "\n");
            return 1;
        }
        if (worker == 0)
            work(program, split(line), run);
        int status = 0;
        while (::waitpid(worker, &status, 0) < 0) {
            if (errno != EINTR)
                return 1;
        }
        // The record separator first (fork_server.h): an unfinished last line of the worker
        // does not swallow the end record.
        writeAll(STDOUT_FILENO, WIFSIGNALED(status)
                     ? "\x1eX signal " + std::to_string(WTERMSIG(status)) + "\n"
                     : "\x1eX exit " + std::to_string(WEXITSTATUS(status)) + "\n");
    }
    return 0;
}

} // namespace

int runOrServeForks(int argc, char **argv, int (*run)(int argc, char **argv))
{
    if (argc == 2 && std::strcmp(argv[1], "--fork-server") == 0)
        return serve(argv[0], run);
    return run(argc, argv);
}

} // namespace quillora::test
