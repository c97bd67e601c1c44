#pragma once
// A list's reload that has to wait for the server: the cached first page is dropped so that the read
// cannot finish from it, the change check is held, and meanwhile the list keeps its cards and search
// field; once the answer comes, the same rows are shown. Call from a test function, then stop when
// QTest::currentTestFailed().

#include "shared/list/card_grid_view.h"
#include "shared/list/module_list_screen.h"
#include "shared/list/record_list_loader.h"
#include "shared/list/record_list_model.h"
#include "shared/local/hive_service.h"
#include "widgets/search/search_field_with_filter.h"

#include "test_support.h"
#include "world.h"

#include <devserver.h>

#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <functional>

namespace testsupport {

inline void checkReloadKeepsCards(World& world, ModuleListScreen* screen, const std::function<void()>& reload, int rows)
{
    QCoro::waitFor(HiveService::deleteData(screen->loader()->dataKey(1), session::Work::now()));
    world.server().hold("api/checkUpdatesSince");
    QSignalSpy reloaded(screen->loader(), &RecordListLoader::reloaded);
    reload();
    QTRY_VERIFY(world.server().heldCount("api/checkUpdatesSince") > 0);
    QVERIFY(!screen->loader()->isLoading());
    QVERIFY(!screen->placeholder()->isVisible());
    QVERIFY(screen->grid()->isVisible() && screen->grid()->cardAt(0));
    QVERIFY(screen->searchField()->isVisible());
    world.server().release("api/checkUpdatesSince");
    QTRY_VERIFY(HiveService::shared(screen->loader()->dataKey(1)));
    // Stored before the list has it: the list shows the answer once its read has ended.
    QTRY_VERIFY(!reloaded.isEmpty());
    QVERIFY(!screen->placeholder()->isVisible());
    QCOMPARE(screen->proxy()->rowCount(), rows);
}

} // namespace testsupport
