#pragma once

// The index files of a run (fasta_index.h) put beside its output: written under temporary names
// and renamed into place only when both are whole (side_file.h).

class TFastaIndex;
class TSideFile;

// Writes the .fai file of `index` into `fai`, and for BGZF the .gzi file into `gzi`, and puts
// them in place; throws EError naming the file that could not be written.
void WriteFastaIndex(const TFastaIndex& index, TSideFile& fai, TSideFile* gzi);
