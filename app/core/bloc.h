#pragma once
// State holders: a QObject that holds its current state (one of a variant of state structs) and
// signals each change. Every holder reports its life to the one installed observer.

#include <QObject>
#include <QString>

#include <string_view>
#include <variant>

namespace bloc {

// The readable name of a type, without its namespaces ("AppNotesLoadedState").
template <class T>
constexpr std::string_view typeName()
{
    std::string_view name = __PRETTY_FUNCTION__;
    const auto start = name.find("T = ") + 4;
    auto end = name.find_first_of(";]", start);
    name = name.substr(start, end - start);
    if (const auto colon = name.rfind("::"); colon != std::string_view::npos)
        name = name.substr(colon + 2);
    return name;
}

class StateHolderBase;

class BlocObserver {
public:
    virtual ~BlocObserver() = default;
    virtual void onCreate(const StateHolderBase& holder) = 0;
    virtual void onChange(const StateHolderBase& holder, const QString& change) = 0;
    virtual void onError(const StateHolderBase& holder, const QString& error) = 0;
    virtual void onClose(const StateHolderBase& holder) = 0;

    static BlocObserver* installed();
    static void install(BlocObserver* observer); // not owned
};

class StateHolderBase : public QObject {
    Q_OBJECT
public:
    explicit StateHolderBase(QString typeName, QObject* parent = nullptr);
    ~StateHolderBase() override;
    const QString& typeName() const { return typeName_; }
    // Reports an error to the observer (the state does not change).
    void addError(const QString& error);

signals:
    void changed();

protected:
    void reportChange(std::string_view from, std::string_view to);

private:
    QString typeName_;
};

// A holder of the states States...; the first alternative is the initial state unless given.
template <class Self, class... States>
class StateHolder : public StateHolderBase {
public:
    using State = std::variant<States...>;

    explicit StateHolder(QObject* parent = nullptr)
        : StateHolderBase(QString::fromUtf8(bloc::typeName<Self>().data(), qsizetype(bloc::typeName<Self>().size())), parent)
    {
    }

    const State& state() const { return state_; }
    template <class S>
    bool is() const
    {
        return std::holds_alternative<S>(state_);
    }

    void emitState(State next)
    {
        const auto from = std::visit([](const auto& s) { return bloc::typeName<std::decay_t<decltype(s)>>(); }, state_);
        const auto to = std::visit([](const auto& s) { return bloc::typeName<std::decay_t<decltype(s)>>(); }, next);
        state_ = std::move(next);
        reportChange(from, to);
        emit changed();
    }

private:
    State state_;
};

} // namespace bloc

// Writes one console line for every event of every state holder.
class MyBlocObserver final : public bloc::BlocObserver {
public:
    void onCreate(const bloc::StateHolderBase& holder) override;
    void onChange(const bloc::StateHolderBase& holder, const QString& change) override;
    void onError(const bloc::StateHolderBase& holder, const QString& error) override;
    void onClose(const bloc::StateHolderBase& holder) override;
};
