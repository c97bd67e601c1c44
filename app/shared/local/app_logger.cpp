#include "shared/local/app_logger.h"

QCoro::Task<bool> AppLogger::init() { co_return false; }
QCoro::Task<bool> AppLogger::log(QString) { co_return false; }
QCoro::Task<AppLogger::ReadResult> AppLogger::readLogs() { co_return ReadResult{}; }
QCoro::Task<bool> AppLogger::clearLogs() { co_return false; }
QCoro::Task<QString> AppLogger::getLogFile() { co_return QString(); }
QString AppLogger::logDirectory() { return {}; }
qint64 AppLogger::maxFileSizeBytes() { return 0; }
int AppLogger::retentionDays() { return 0; }
bool AppLogger::autoClean() { return false; }
void AppLogger::reset() {}
