#pragma once

// The second mates' file of --paired as a run starts, before anything is written: it takes the
// rules of the output. A regular file, or a name that leads to nothing yet, is made under a
// temporary name in its folder (a folder that cannot take it, or a name that is a folder, stops
// the run at once) and its name is locked against other writers until the run ends; a device is
// tried with a write of nothing, so that one that refuses every write (/dev/full) stops the run
// before the first file holds a record. A FIFO is opened only when its bytes come, as a reader
// may open it only after the first file.

#include <optional>
#include <string>

#include "cli/output/side_file.h"
#include "engine/output/file_system.h"

// Makes `mates` for a name that is renamed into place. Whether its name is held (a file system
// without locks holds none); throws EError naming the file that cannot be written.
bool PrepareSecondMatesFile(TFileSystem& system, const std::string& name, std::optional<TSideFile>& mates);
