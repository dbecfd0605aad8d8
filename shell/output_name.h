#pragma once

// How the name chosen in File > Save becomes the name of the output file. On this system "/"
// is the only separator and there are no drive prefixes, so a colon or a backslash is an
// ordinary character of a name.

#include <string>

// The name with its extension made ".txt": the part after the last dot of the last path
// component is replaced, or ".txt" is appended when that component has no dot. A component
// such as ".profile" is all extension and becomes ".txt"; the empty name becomes ".txt".
std::string WithTextExtension(const std::string& name);

// The part of the name after its last "/"; the whole name when it has none.
std::string LastPathComponent(const std::string& name);

// Whether the file system holds an entry of that name that is not a folder (a link counts as
// what it leads to). A relative name is looked up from the current folder.
bool IsExistingFile(const std::string& name);
