/*
 * Passes the creation, state changes, errors and destruction of state holders to one global
 * observer, and does nothing while none is installed. StateHolder::emitState stores the new state,
 * then calls reportChange, then emits changed(), so the observer hears of a change before
 * connected slots do.
 */
#include "core/bloc.h"

#include "core/logging.h"

#include <QDebug>

namespace bloc {

namespace {
BlocObserver* g_observer = nullptr;
}

BlocObserver* BlocObserver::installed()
{
    return g_observer;
}
void BlocObserver::install(BlocObserver* observer)
{
    // The observer must outlive its installation, since holders destroyed later still call it;
    // installing null turns reporting off.
    g_observer = observer;
}

StateHolderBase::StateHolderBase(QString typeName, QObject* parent)
    : QObject(parent)
    , typeName_(std::move(typeName))
{
    // Constructed from the derived holder's constructor, so the name is known here already.
    if (g_observer)
        g_observer->onCreate(*this);
}

StateHolderBase::~StateHolderBase()
{
    // The derived holder is already destroyed here, so onClose may use only the base part, such as
    // typeName().
    if (g_observer)
        g_observer->onClose(*this);
}

void StateHolderBase::addError(const QString& error)
{
    if (g_observer)
        g_observer->onError(*this, error);
}

void StateHolderBase::reportChange(std::string_view from, std::string_view to)
{
    if (!g_observer)
        return;
    // The names are views cut out of a longer text, so they are converted by length, not up to a
    // terminator.
    g_observer->onChange(
        *this,
        QStringLiteral("Change { currentState: %1, nextState: %2 }")
            .arg(QString::fromUtf8(from.data(), qsizetype(from.size())), QString::fromUtf8(to.data(), qsizetype(to.size()))));
}

} // namespace bloc

void MyBlocObserver::onCreate(const bloc::StateHolderBase& holder)
{
    qCDebug(lcCore).noquote() << "onCreate -- " + holder.typeName();
}

void MyBlocObserver::onChange(const bloc::StateHolderBase& holder, const QString& change)
{
    qCDebug(lcCore).noquote() << "onChange -- " + holder.typeName() + ", " + change;
}

void MyBlocObserver::onError(const bloc::StateHolderBase& holder, const QString& error)
{
    qCDebug(lcCore).noquote() << "onError -- " + holder.typeName() + ", " + error;
}

void MyBlocObserver::onClose(const bloc::StateHolderBase& holder)
{
    qCDebug(lcCore).noquote() << "onClose -- " + holder.typeName();
}
