#include "shared/local/cache_helper.h"

CacheHelper::Input::Input(const QStringList& list)
{
    boost::json::array items;
    for (const QString& item : list)
        items.emplace_back(item.toStdString());
    value_ = std::move(items);
}
CacheHelper::Input::Input(const Value&) {}
QCoro::Task<bool> CacheHelper::init() { co_return false; }
std::optional<CacheHelper::Value> CacheHelper::getData(const QString&) { return std::nullopt; }
std::optional<QString> CacheHelper::getString(const QString&) { return std::nullopt; }
std::optional<qint64> CacheHelper::getInteger(const QString&) { return std::nullopt; }
std::optional<bool> CacheHelper::getBool(const QString&) { return std::nullopt; }
QCoro::Task<bool> CacheHelper::saveData(const QString&, Input) { co_return false; }
QCoro::Task<bool> CacheHelper::removeData(const QString&) { co_return false; }
QCoro::Task<bool> CacheHelper::removeArrayData(QStringList) { co_return false; }
QCoro::Task<bool> CacheHelper::clearData() { co_return false; }
QString CacheHelper::textOf(const Value&) { return {}; }
bool CacheHelper::isCredentialKey(const QString&) { return false; }
void CacheHelper::close() {}
