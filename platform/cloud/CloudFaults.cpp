/*
 * Keeps the test switches of the cloud in one mutex-guarded state and turns them into a plan for
 * each call. A call is planned twice: PlanCall, when it is made, counts it and fixes latency,
 * time-out and whether it is lost; PlanDelivery, when its answer is due, decides on failure or a
 * lost answer. Injected rules are tried in the order they were added, and a limited one is used up
 * by the calls it hits.
 */
#include "platform/cloud/CloudFaults.h"

#include "platform/cloud/CloudErrors.h"
#include "platform/cloud/detail/FaultDecisions.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace Engine::Cloud
{
namespace
{

struct Rule
{
    std::string pattern;
    Fault fault;
    // Uses left, or -1 for no limit. It is never 0, because Inject drops such rules and TakeRule
    // erases a rule on its last use.
    int remaining;
};

struct FaultState
{
    std::mutex mutex;
    bool offline = false;
    bool neverAnswer = false;
    double latency = 0;
    double timeout = CloudFaults::DefaultRequestTimeoutSeconds;
    // Keyed by operation or pattern; an entry replaces the general latency and is not added to it.
    std::map<std::string, double> latencies;
    std::vector<Rule> rules;
    std::map<std::string, int> calls;
};

FaultState& State()
{
    static FaultState state;
    return state;
}

bool Matches(const std::string& pattern, const std::string& operation)
{
    if (pattern == "*" || pattern == operation)
        return true;
    // The dot is part of the compared prefix: "Function.*" compares the 9 characters "Function.",
    // so "Function.Buy" matches and "Functional" does not.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0)
        return operation.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return false;
}

// The first matching rule that is still armed, consumed by one use.
std::optional<Fault> TakeRule(FaultState& state, const std::string& operation, bool atCall)
{
    for (auto it = state.rules.begin(); it != state.rules.end(); ++it)
    {
        if (!Matches(it->pattern, operation))
            continue;
        // "Never answers" is decided when the call is made, everything else when its answer is due.
        if ((it->fault.kind == FaultKind::NeverAnswers) != atCall)
            continue;
        // Copied first, since erasing the rule would leave the iterator dangling. A rule with 2
        // uses goes to 1, then to 0 and is erased; -1 is never counted down.
        Fault fault = it->fault;
        if (it->remaining > 0 && --it->remaining == 0)
            state.rules.erase(it);
        return fault;
    }
    return std::nullopt;
}

std::exception_ptr ErrorOf(const Fault& fault, const std::string& operation)
{
    const std::string message = fault.message.empty() ? "Injected failure of " + operation + "." : fault.message;
    switch (fault.kind)
    {
    case FaultKind::Authentication:
        return std::make_exception_ptr(AuthenticationError(fault.code, message));
    case FaultKind::FunctionError:
        return std::make_exception_ptr(FunctionError(message, fault.status));
    case FaultKind::FunctionRateLimited:
        return std::make_exception_ptr(FunctionRateLimitedError(message));
    case FaultKind::Economy:
        return std::make_exception_ptr(EconomyError(fault.code, message));
    case FaultKind::RequestFailed:
    // These two have no exception of their own; PlanCall and PlanDelivery handle them before this
    // function is reached.
    case FaultKind::NeverAnswers:
    case FaultKind::AnswerLost:
        break;
    }
    return std::make_exception_ptr(RequestFailedError(fault.code, message));
}

} // namespace

void CloudFaults::SetOffline(bool offline)
{
    std::lock_guard lock(State().mutex);
    State().offline = offline;
}

bool CloudFaults::IsOffline()
{
    std::lock_guard lock(State().mutex);
    return State().offline;
}

void CloudFaults::SetLatencySeconds(double seconds)
{
    std::lock_guard lock(State().mutex);
    State().latency = seconds > 0 ? seconds : 0;
}

void CloudFaults::SetLatencySeconds(const std::string& operation, double seconds)
{
    std::lock_guard lock(State().mutex);
    State().latencies[operation] = seconds > 0 ? seconds : 0;
}

void CloudFaults::SetNeverAnswer(bool neverAnswer)
{
    std::lock_guard lock(State().mutex);
    State().neverAnswer = neverAnswer;
}

void CloudFaults::SetRequestTimeoutSeconds(double seconds)
{
    std::lock_guard lock(State().mutex);
    State().timeout = seconds > 0 ? seconds : 0;
}

double CloudFaults::RequestTimeoutSeconds()
{
    std::lock_guard lock(State().mutex);
    return State().timeout;
}

void CloudFaults::Inject(const std::string& operation, Fault fault, int times)
{
    // A stored 0 would fail the "remaining > 0" test in TakeRule and so act as a rule without
    // limit.
    if (times == 0)
        return;
    std::lock_guard lock(State().mutex);
    State().rules.push_back({operation, std::move(fault), times < 0 ? -1 : times});
}

void CloudFaults::Clear(const std::string& operation)
{
    std::lock_guard lock(State().mutex);
    // Compares the pattern's text, not what it covers: clearing "Function.Buy" leaves a rule for
    // "Function.*" armed.
    std::erase_if(State().rules, [&operation](const Rule& rule) { return rule.pattern == operation; });
}

int CloudFaults::CallCount(const std::string& operation)
{
    std::lock_guard lock(State().mutex);
    const auto it = State().calls.find(operation);
    return it == State().calls.end() ? 0 : it->second;
}

void CloudFaults::Reset()
{
    // Fields are reset one by one because the state holds the locked mutex and cannot be assigned
    // as a whole.
    std::lock_guard lock(State().mutex);
    FaultState& state = State();
    state.offline = false;
    state.neverAnswer = false;
    state.latency = 0;
    state.timeout = DefaultRequestTimeoutSeconds;
    state.latencies.clear();
    state.rules.clear();
    state.calls.clear();
}

namespace detail
{

CallPlan PlanCall(const std::string& operation)
{
    // Held over the whole plan: TakeRule does not lock, and std::mutex must not be locked twice by
    // one thread.
    std::lock_guard lock(State().mutex);
    FaultState& state = State();
    ++state.calls[operation];
    CallPlan plan;
    // With the global switch on, the short circuit leaves injected rules unused for later calls.
    plan.neverAnswers = state.neverAnswer || TakeRule(state, operation, true).has_value();
    plan.latencySeconds = state.latency;
    plan.timeoutSeconds = state.timeout;
    // The last match in key order wins. '*' sorts before letters, so with "*" at 1, "Function.*"
    // at 2 and "Function.Buy" at 3, a call of Function.Buy waits 3 seconds.
    for (const auto& [pattern, seconds] : state.latencies)
        if (Matches(pattern, operation))
            plan.latencySeconds = seconds;
    return plan;
}

DeliveryPlan PlanDelivery(const std::string& operation)
{
    std::lock_guard lock(State().mutex);
    FaultState& state = State();
    DeliveryPlan plan;
    if (state.offline)
    {
        plan.failure = std::make_exception_ptr(
            RequestFailedError(CommonErrorCodes::TransportError, "The cloud cannot be reached (offline)."));
        // Leaves before TakeRule, so being offline uses up no injected fault.
        return plan;
    }
    if (const auto fault = TakeRule(state, operation, false))
    {
        if (fault->kind == FaultKind::AnswerLost)
            plan.answerLost = true;
        else
            plan.failure = ErrorOf(*fault, operation);
    }
    return plan;
}

} // namespace detail
} // namespace Engine::Cloud
