#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A run of the rip-titles driver as a shell runs it, and what it left: its
// wait() status, its standard output, and its messages (standard error, by
// way of a file). A run that hangs (as one did on a FIFO, as a disc whose
// title is never reached would) is killed after a generous limit, so the
// test fails instead of waiting for ever. For the ripper's tests: the
// driver's path is RIP_TITLES_PROGRAM.

struct RipTitlesOutcome {
  int status = -1;  // as wait() gives it
  std::string out, err;
};

// The path in single quotes, a word of a shell command.
inline std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Runs rip-titles with the arguments (shell words, quoted by the caller),
// its messages going to `errors`.
inline RipTitlesOutcome RipTitles(const std::string& arguments, const std::filesystem::path& errors) {
  RipTitlesOutcome run;
  const std::string command = "timeout -s KILL 240 '" + std::string(RIP_TITLES_PROGRAM) + "' " + arguments +
                              " 2>" + Quoted(errors);
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.out += buffer;
    run.status = pclose(pipe);
  }
  std::ifstream in(errors);
  std::stringstream text;
  text << in.rdbuf();
  run.err = text.str();
  return run;
}
