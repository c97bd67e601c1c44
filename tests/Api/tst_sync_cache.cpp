#include "cache_fixture.h"
class TestSyncCache : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TestSyncCache)
#include "tst_sync_cache.moc"
