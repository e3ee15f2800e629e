#pragma once
// The graph-file container, shared by graph files (*.GHF) and the chart template: a 4-byte
// little-endian length N, then the chart's archive of N bytes as PEstore gives it. Bytes after the
// archive are ignored when reading.
#include <QString>
#include <stdexcept>

class PESGraph;

// The file-stream errors: a file that cannot be created, opened, written or read to the end.
class EFileStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes the chart's whole state into the file, created or overwritten. A failed write leaves a
// file that was there before as it was; a read-only file is not replaced (the superuser included)
// and counts as a file that cannot be created.
void StoreGraphFile(PESGraph& chart, const QString& fileName);

// Reads a container into the chart. A file that ends before 4 + N bytes is a stream-read error,
// found before the archive is read or memory taken for it; the chart is then as it was. An archive
// that the chart cannot read is loaded as far as it goes; the result says whether the chart read
// it all (the template's loader does not ask).
bool LoadGraphFile(PESGraph& chart, const QString& fileName);
