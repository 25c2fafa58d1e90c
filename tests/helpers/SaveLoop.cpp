// Edits and saves a workspace without pause until it is killed: the other side of the test that
// a process killed at any moment leaves either the old or the new workspace file.
//   save_loop_helper <data folder> <workspace id> <transactions>

#include "support/SyntheticWorkspace.h"
#include "support/StoreAccess.h"

#include "store/Store.h"

#include <QCoreApplication>
#include <QSettings>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QSettings settings(folder + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    bw::StoreEnvironment env;
    env.dataFolder = folder;
    env.settings = &settings;
    bw::Store store(env);
    store.setWorkspaceID(QString::fromLocal8Bit(argv[2]));
    bw::SavedState state = bw::testing::syntheticWorkspace(QByteArray(argv[3]).toInt());
    std::puts("started");
    std::fflush(stdout);
    for (int edit = 1;; ++edit) {
        // Every state this writes has the same transactions; only the choices differ.
        state.overrides.insert(state.transactions[edit % state.transactions.size()].id, QStringLiteral("Edit %1").arg(edit));
        bw::testing::StoreAccess::setState(store, state);
        store.save();
        if (edit % 8 == 0)
            store.waitForSaves();
    }
}
