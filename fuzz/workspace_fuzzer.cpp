// Any bytes as a workspace file and as the workspace index. The workspace file is read in one
// pass (StateReader) for speed and must agree with the plain decoder of the parsed tree: both
// accept or both refuse, and what they accept is the same state. A refused file must say why,
// since that reason is what the user reads when the file is set aside. An accepted state that
// can be written must read back as itself, or a save would change the workspace.

#include "FuzzCheck.h"

#include "kit/Json.h"
#include "store/SavedState.h"
#include "store/StateReader.h"
#include "store/Workspace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = bw::fuzz::bytes(data, size);

    QString error;
    const std::optional<bw::SavedState> fast = bw::readWorkspaceFile(bytes, &error);
    FUZZ_CHECK(fast || !error.isEmpty(), u"refused without a reason"_qs);

    // A large file's transaction list is read in pieces; that must never change what is read,
    // nor the reason a file is refused.
    QString splitError;
    const std::optional<bw::SavedState> split = bw::readWorkspaceFile(bytes, &splitError, {.minimumSize = 0, .pieces = 3});
    FUZZ_CHECK(split == fast && splitError == error, u"read in pieces: "_qs + (split ? u"read"_qs : splitError));

    QString treeError;
    std::optional<bw::SavedState> tree;
    if (const std::optional<bw::JsonValue> root = bw::JsonValue::parse(bytes, &treeError))
        tree = bw::SavedState::fromJson(*root, &treeError);
    FUZZ_CHECK(fast.has_value() == tree.has_value(),
               u"one pass: "_qs + (fast ? u"read"_qs : error) + u"; tree: "_qs + (tree ? u"read"_qs : treeError));
    if (fast) {
        FUZZ_CHECK(*fast == *tree, u"the two readers read different states"_qs);
        if (const std::optional<QByteArray> written = fast->toJson()) {
            QString againError;
            const std::optional<bw::SavedState> again = bw::readWorkspaceFile(*written, &againError);
            FUZZ_CHECK(again, u"a written state does not read back: "_qs + againError);
            FUZZ_CHECK(*again == *fast, u"a written state reads back changed"_qs);
        }
    }

    QString indexError;
    const auto index = bw::Workspace::indexFromJson(bytes, &indexError);
    FUZZ_CHECK(index || !indexError.isEmpty(), u"index refused without a reason"_qs);
    if (index) {
        const std::optional<QList<bw::Workspace>> again = bw::Workspace::indexFromJson(bw::Workspace::indexToJson(*index));
        FUZZ_CHECK(again && *again == *index, u"a written index reads back changed"_qs);
    }
    return 0;
}
