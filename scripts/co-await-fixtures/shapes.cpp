// Shapes that scripts/check-co-await.py refuses (each line marked "refused") and their hoisted forms,
// which it allows. Never compiled: `check-co-await.py --self-test` reads it.

QCoro::Task<> conditionals(bool wide, QString name)
{
    co_await show(wide ? QString("wide") : name); // refused
    co_await send(wide && ready(), name);         // refused
    // The choice is made in a statement of its own, so the awaited call only names a finished
    // local.
    const QString shown = wide ? QString("wide") : name;
    co_await show(shown);
    // Allowed because the && applies to the awaited result and stands outside the awaited call's
    // arguments.
    if (co_await ready() && wide)
        co_await show(name);
}

QCoro::Task<> lambdas(Record record, int count)
{
    co_await run([record] { return record.size(); });                     // refused
    co_await run([=] { return count; });                                  // refused
    co_await run([copy = std::move(record)]() mutable { copy.clear(); }); // refused
    // Capturing this or a reference is allowed; the refused lambdas above hold a copy or a moved
    // value.
    co_await run([this, &record] { use(record); });
    co_await run([&] { return count; });
    auto job = [record] { return record.size(); };
    co_await run(std::move(job));
    // Subscripts use brackets too, but they must not be taken for a lambda's capture list.
    const int first = co_await read(rows[0], table[count][1]);
}

QCoro::Task<> braced(QWidget* dialog, QString key)
{
    co_await showDialog(dialog, {.barrierDismissible = false}); // refused
    co_await store(key, Entry{key, 1});                         // refused
    co_await store(key, {});                                    // refused
    const DialogOptions options{.barrierDismissible = false};
    co_await showDialog(dialog, options);
    Entry entry{key, 1};
    co_await store(key, std::move(entry));
}

// The parameter does not count as a local, so each awaited condition here is refused.
QCoro::Task<> bareCondition(QString path) // no local variable
{
    if (!co_await exists(path)) // refused
        co_return;
    while (co_await busy()) // refused
        co_await wait();
    switch (co_await kind(path)) { // refused
    default:
        break;
    }
}

QCoro::Task<> conditionWithALocal(QString path)
{
    // This one local is what makes the same condition acceptable.
    const bool shown = visible();
    if (!co_await exists(path))
        co_return;
}

QCoro::Task<> conditionDeclares(QString path)
{
    // The variable declared in the condition itself is enough.
    if (const auto error = co_await exists(path))
        report(*error);
}

QCoro::Task<> lambdaWithoutLocals()
{
    // The lambda is judged by its own body: its parameter is no local either.
    detach([](QUrl address) -> QCoro::Task<> {
        if (!co_await open(address)) // refused
            log("Could not open the file.");
    }(address));
    detach([](QUrl address) -> QCoro::Task<> {
        const bool opened = co_await open(address);
        if (!opened)
            log("Could not open the file.");
    }(address));
}

// Without any co_await, neither the if nor the lambda argument is refused.
void notACoroutine(bool on)
{
    if (on)
        QTimer::singleShot(0, [] {});
}
