#pragma once

#include <exception>
#include <string>

namespace Engine::Cloud::detail
{

// What the test switches decide for one call when it is made.
struct CallPlan
{
    bool neverAnswers = false;
    double latencySeconds = 0;
    // 0: the call waits for ever.
    double timeoutSeconds = 0;
};

// What they decide when its answer is due.
struct DeliveryPlan
{
    std::exception_ptr failure;
    bool answerLost = false;
};

CallPlan PlanCall(const std::string& operation);
DeliveryPlan PlanDelivery(const std::string& operation);

} // namespace Engine::Cloud::detail
