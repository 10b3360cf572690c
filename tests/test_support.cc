#include "tests/test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <gtest/gtest.h>

extern char** environ;

namespace test_support {

ScratchDir::ScratchDir(std::string_view prefix) {
  std::string pattern = ::testing::TempDir() + std::string(prefix) + "_XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a folder like " + pattern);
  }
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
  if (error) std::fprintf(stderr, "could not remove %s: %s\n", path_.c_str(), error.message().c_str());
}

std::string ScratchDir::operator/(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool file_exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> environment_without(std::string_view name) {
  const std::string prefix = std::string(name) + "=";
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string_view(*entry).substr(0, prefix.size()) != prefix) env.emplace_back(*entry);
  }
  return env;
}

namespace {

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

int run(const Command& command) {
  // Everything the child needs is made before the fork: after it, the child
  // only opens, duplicates and executes.
  std::vector<std::string> arg_texts = command.args;
  std::vector<std::string> env_texts = command.env;
  const std::vector<char*> argv = pointers(arg_texts);
  const std::vector<char*> envp = pointers(env_texts);
  const bool one_file = command.out == command.err;

  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int out_mode = O_WRONLY | O_CREAT | (command.append_out ? O_APPEND : O_TRUNC);
    const int in = ::open(command.in.c_str(), O_RDONLY);
    const int out = ::open(command.out.c_str(), out_mode, 0666);
    const int err = one_file ? out : ::open(command.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int opened[3] = {in, out, err};
    for (int fd = 0; fd < 3; ++fd) {
      if (opened[fd] < 0 || ::dup2(opened[fd], fd) < 0) ::_exit(127);
    }
    for (int fd : opened) {
      if (fd > 2) ::close(fd);  // the same one twice only fails the second time
    }
    for (int fd = 0; fd < 3; ++fd) {
      if (command.closed[fd]) ::close(fd);
    }
    if (::chdir(command.dir.c_str()) != 0) ::_exit(127);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  int wait_status = 0;
  while (::waitpid(child, &wait_status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

}  // namespace test_support
