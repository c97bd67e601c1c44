#include "shared/network/remote/dio_helper.h"

DioHelper::DioHelper(QString baseUrl) : baseUrl_(std::move(baseUrl)) {}
QCoro::Task<bool> DioHelper::init() { co_return false; }
QCoro::Task<DioResponse> DioHelper::postData(boost::json::object, QString, QString) { co_return DioResponse{}; }
QString DioHelper::startBaseUrl() { return {}; }
QString DioHelper::baseUrl() { return {}; }
