#include "shared/local/hive_service.h"

QCoro::Task<bool> HiveService::initHive() { co_return false; }
QCoro::Task<std::optional<boost::json::value>> HiveService::readData(const QString&) { co_return std::nullopt; }
QCoro::Task<> HiveService::writeData(const QString&, boost::json::value) { co_return; }
QCoro::Task<bool> HiveService::isKeyFound(const QString&) { co_return false; }
QCoro::Task<> HiveService::deleteAllData() { co_return; }
bool HiveService::isOpen() { return false; }
const boost::json::value* HiveService::peek(const QString&) { return nullptr; }
void HiveService::close() {}
