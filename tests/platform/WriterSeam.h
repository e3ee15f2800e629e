#pragma once
// Stands in, for its life, for the file writer's system calls: a file system without unnamed
// files or without reserving room, and (through operator->) a call that fails or waits.
#include <cerrno>

#include "AtomicFileWriter.h"

class WriterSeam {
 public:
  explicit WriterSeam(bool noUnnamedFiles = false, bool noReserving = false)
      : saved_(AtomicFileWriter::SystemCalls()) {
    AtomicFileWriter::FileSystemCalls& calls = AtomicFileWriter::SystemCalls();
    if (noUnnamedFiles) calls.OpenUnnamed = [](int, int, mode_t) { return errno = EOPNOTSUPP, -1; };
    if (noReserving) calls.Fallocate = [](int, int, off_t, off_t) { return errno = EOPNOTSUPP, -1; };
  }
  ~WriterSeam() { AtomicFileWriter::SystemCalls() = saved_; }
  WriterSeam(const WriterSeam&) = delete;
  WriterSeam& operator=(const WriterSeam&) = delete;

  AtomicFileWriter::FileSystemCalls* operator->() { return &AtomicFileWriter::SystemCalls(); }

 private:
  const AtomicFileWriter::FileSystemCalls saved_;
};
