// --shape in a build without htslib (a cross build): the file is never read.

#include "cli/input/shape_file.h"

TRecordShape ReadShapeFile(const std::string& path, TSequenceVisitor*) {
    throw EUnreadableShape(path + ": this build of quilem-cli reads no FASTA or FASTA index (built without htslib)");
}
