// Where Help > Help finds the manual from the real executable's folder of this build. The order
// of the places and the installed layout are tried through the window in menu_commands_test.

#include "shell/help_document.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

TEST(HelpDocumentTest, BuiltProgramFindsTheManualOfItsBuildTree) {
    QTemporaryDir currentFolder;
    ASSERT_TRUE(currentFolder.isValid());
    EXPECT_EQ(HelpDocument(currentFolder.path(), QStringLiteral(QUILEM_PROGRAM_FOLDER)),
              QStringLiteral(QUILEM_MANUAL_BUILD_PATH));
}

} // namespace
