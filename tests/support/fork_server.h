#pragma once
// The child program of a kill test, started once and forked for every run.
//
// A kill test starts its child a couple of hundred times. Started as a program, each run loads
// and relocates the Qt libraries and sets up the sanitizers' runtime before its main() begins,
// which costs more than most runs do. Started with `--fork-server`, the program does that once
// and then waits on its standard input; each line there is one run's arguments (separated by
// tabs), for which it forks a worker that runs the child's own main from the start, on a fresh
// copy of the process as it was before any Qt object or thread existed. The worker is a process
// of its own: it is killed, crashes and exits as a started program does, and leaves nothing
// behind in the server.
//
// On its standard output (shared with the workers, one run at a time):
//   P <pid>          the worker's first line: it runs, with this process id
//   ... the worker's own lines ...
//   X exit <code>    the server's line once the worker ended by itself
//   X signal <sig>   ... or by a signal (killed)
// Each X line starts with a record separator (0x1e), which a worker never writes: a worker
// killed in the middle of a line leaves that line unfinished, and the reader drops it.
// A worker writes each of its lines in one write (printf, then fflush), so the lines it
// finished are whole.
// The server ends when its standard input closes.

namespace quillora::test {

// The child's main: serves runs when the only argument is `--fork-server`, else runs `run` once
// with the given arguments (the program as a person starts it by hand).
int runOrServeForks(int argc, char **argv, int (*run)(int argc, char **argv));

} // namespace quillora::test
