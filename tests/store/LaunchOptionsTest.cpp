/*
 * Checks how the command line steers a launch, from the parsed words to what the store does with
 * them. The first test compares LaunchOptions::parse with a table of expected values. The others
 * give an ImportScenario its arguments at construction, then either start the store or apply the
 * options through StoreAccess, and read the outcome from the store, its settings, the fake and the
 * undo stack. Because the arguments are fixed at construction, a test that names files in them has
 * to make those files first.
 */
#include "support/ImportTesting.h"

#include "store/LaunchOptions.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

TEST(LaunchOptions, ReadsEachOptionAtItsFirstOccurrence)
{
    const QDir here(u"/home/jane/Downloads"_qs);
    const auto in = [&](const char *path) { return here.absoluteFilePath(QString::fromUtf8(path)); };
    struct Case {
        QStringList arguments;
        LaunchOptions expected;
    };
    // An absent option differs from one given without values: a bare --import gives an empty list,
    // no --import gives nullopt. --import takes words up to the next option, while --workspace
    // takes the next word whatever it is, so "--workspace --reread" both names the workspace
    // "--reread" and turns rereading on. A label needs --institution: without an account it falls
    // back to "Checking", and --account alone gives no label.
    const QList<Case> cases = {
        {{}, {}},
        {{u"brindlewick"_qs, u"--import"_qs, u"a.pdf"_qs, u"dir"_qs, u"/abs/b.csv"_qs, u"--reread"_qs},
         {std::nullopt, true, QStringList{in("a.pdf"), in("dir"), u"/abs/b.csv"_qs}, std::nullopt}},
        {{u"--import"_qs, u"--reread"_qs}, {std::nullopt, true, QStringList{}, std::nullopt}},
        {{u"--reread"_qs, u"--import"_qs}, {std::nullopt, true, std::nullopt, std::nullopt}},
        {{u"--import"_qs, u"a.pdf"_qs, u"--import"_qs, u"b.pdf"_qs}, {std::nullopt, false, QStringList{in("a.pdf")}, std::nullopt}},
        {{u"--workspace"_qs, u"business"_qs, u"--workspace"_qs, u"Home"_qs}, {u"business"_qs, false, std::nullopt, std::nullopt}},
        {{u"--workspace"_qs, u"--reread"_qs}, {u"--reread"_qs, true, std::nullopt, std::nullopt}},
        {{u"--reread"_qs, u"--workspace"_qs}, {std::nullopt, true, std::nullopt, std::nullopt}},
        {{u"--import"_qs, u"a.csv"_qs, u"b.pdf"_qs, u"--institution"_qs, u"Harbor Bank"_qs},
         {std::nullopt, false, QStringList{in("a.csv"), in("b.pdf")}, BankCSVLabel{u"Harbor Bank"_qs, u"Checking"_qs}}},
        {{u"--account"_qs, u"Savings"_qs, u"--institution"_qs, u"MACU"_qs, u"--account"_qs, u"Bills"_qs},
         {std::nullopt, false, std::nullopt, BankCSVLabel{u"MACU"_qs, u"Savings"_qs}}},
        {{u"--account"_qs, u"Savings"_qs}, {}},
        {{u"--account"_qs, u"Savings"_qs, u"--institution"_qs}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const LaunchOptions got = LaunchOptions::parse(c.arguments, here);
        EXPECT_EQ(got.workspace, c.expected.workspace);
        EXPECT_EQ(got.reread, c.expected.reread);
        EXPECT_EQ(got.importPaths, c.expected.importPaths);
        EXPECT_EQ(got.label, c.expected.label);
    }
}

TEST(LaunchOptions, WorkspaceIsFoundIgnoringCaseOrCreatedAtStart)
{
    for (const char *wanted : {"business", "Taxes"}) {
        SCOPED_TRACE(wanted);
        ImportScenario s(true, {u"brindlewick"_qs, u"--workspace"_qs, QString::fromUtf8(wanted)});
        // The index has to be in the data folder before start(), or "business" would have no
        // "Business" entry to match.
        writeFile(s.h.dataFolder() + u"/workspaces.json"_qs,
                  Workspace::indexToJson({{workspaceId(1), u"Main"_qs}, {workspaceId(2), u"Business"_qs}}));
        s.store->start();
        if (QByteArrayView(wanted) == "business") {
            EXPECT_EQ(s.store->workspaceID(), workspaceId(2));
            EXPECT_EQ(s.store->workspaces().size(), 2);
        } else {
            EXPECT_EQ(s.store->workspaceName(), u"Taxes"_qs);
            EXPECT_EQ(s.store->workspaces().size(), 3);
        }
        EXPECT_EQ(s.h.settings->value(u"workspace"_qs).toString(), s.store->workspaceID());
    }
}

TEST(LaunchOptions, ImportWithInstitutionLabelsTheBankExports)
{
    ImportScenario s;
    const QString csv = writeFile(s.path(u"a.csv"_qs), bankExport({{u"3/1/2024"_qs, u"Coffee"_qs, u"-4.50"_qs}}));
    const QString pdf = s.file(u"b.pdf"_qs, statement(u"b.pdf"_qs, days(QDate(2024, 3, 1), 2)));
    ImportScenario launched(true, {u"--import"_qs, csv, pdf, u"--institution"_qs, u"Harbor Bank"_qs});
    // The statement was set up on the other scenario's fake, so its answers are copied here before
    // the import asks for that path.
    launched.fake->byPath = s.fake->byPath;
    bw::testing::StoreAccess::applyLaunchOptions(*launched.store);

    EXPECT_TRUE(launched.store->pendingLabels().isEmpty());
    EXPECT_EQ(launched.store->state().bankCSVLabels.value(csv), (BankCSVLabel{u"Harbor Bank"_qs, u"Checking"_qs}));
    EXPECT_EQ(launched.store->knownAccounts(u"Harbor Bank"_qs), QStringList{u"Checking"_qs});
    // One row from the CSV and two from the statement's two days.
    EXPECT_EQ(launched.store->state().transactions.size(), 3);
}

TEST(LaunchOptions, RereadComesBeforeAnImportWithoutFiles)
{
    ImportScenario s(true, {u"--import"_qs, u"--reread"_qs});
    const QString pdf = s.file(u"March.pdf"_qs, statement(u"March.pdf"_qs, days(QDate(2024, 3, 1), 2)));
    s.store->importURLs({pdf});
    s.fake->takeCalls();

    bw::testing::StoreAccess::applyLaunchOptions(*s.store);
    EXPECT_EQ(s.fake->calledPaths(), QStringList{pdf});
    // Two steps: the import of March.pdf above, and one more from applying both options.
    EXPECT_EQ(s.h.undoStack.count(), 2);
    EXPECT_EQ(s.store->importMessages(), QStringList{u"No PDF or CSV statements found."_qs});
}
