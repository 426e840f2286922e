/*
 * Exercises the static service locator with a small interface and one implementation of it:
 * registering, looking up, removing, and the errors raised for an absent type and a null instance.
 * The registry is shared by the whole process, so the fixture empties it before and after each
 * test.
 */
#include "framework/core/ServicesLocator.h"
#include "framework/core/ServiceRegistrationException.h"

#include "framework/core/IService.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace DIVovoziDozo::LocatorTests
{

class IGreeter : public IService
{
  public:
    virtual std::string Greet() const = 0;
};

class Greeter : public IGreeter
{
  public:
    // In the initialiser the inner name is the by-value parameter, which is moved into the member
    // of the same name.
    explicit Greeter(std::string text) : text(std::move(text)) {}
    std::string Greet() const override { return text; }
    std::string text;
};

namespace
{

class ServicesLocatorTest : public testing::Test
{
  protected:
    void SetUp() override { ServicesLocator::ResetForTests(); }
    void TearDown() override { ServicesLocator::ResetForTests(); }
};

TEST_F(ServicesLocatorTest, ASecondRegistrationReplacesTheFirst)
{
    ServicesLocator::Register<IGreeter>(std::make_shared<Greeter>("first"));
    ServicesLocator::Register<IGreeter>(std::make_shared<Greeter>("second"));
    EXPECT_EQ(ServicesLocator::Get<IGreeter>()->Greet(), "second");
}

TEST_F(ServicesLocatorTest, LookUpIsByTheExactTypeNamed)
{
    ServicesLocator::Register<IGreeter>(std::make_shared<Greeter>("by interface"));
    std::shared_ptr<Greeter> asClass;
    EXPECT_FALSE(ServicesLocator::TryGet(asClass));
    EXPECT_EQ(asClass, nullptr);

    // Without this removal the interface lookup below would still find the first registration.
    ServicesLocator::Unregister<IGreeter>();
    ServicesLocator::Register<Greeter>(std::make_shared<Greeter>("by class"));
    std::shared_ptr<IGreeter> asInterface;
    EXPECT_FALSE(ServicesLocator::TryGet(asInterface));
    ASSERT_TRUE(ServicesLocator::TryGet(asClass));
    EXPECT_EQ(asClass->Greet(), "by class");
}

TEST_F(ServicesLocatorTest, GetOfAnAbsentTypeNamesItsFullName)
{
    try
    {
        ServicesLocator::Get<IGreeter>();
        // FAIL() records the failure and returns instead of throwing, so the handler below cannot
        // swallow it.
        FAIL() << "no error";
    }
    catch (const ServiceRegistrationException& e)
    {
        EXPECT_EQ(e.ServiceType(), std::type_index(typeid(IGreeter)));
        // The namespace is spelt with dots here, not with the double colons of C++.
        EXPECT_EQ(e.Message(), "Service 'DIVovoziDozo.LocatorTests.IGreeter' has not been registered.");
        EXPECT_NE(dynamic_cast<const Engine::Core::InvalidOperationError*>(&e), nullptr);
    }
}

TEST_F(ServicesLocatorTest, UnregisterReportsWhetherThereWasAnEntry)
{
    EXPECT_FALSE(ServicesLocator::Unregister<IGreeter>());
    ServicesLocator::Register<IGreeter>(std::make_shared<Greeter>("x"));
    EXPECT_TRUE(ServicesLocator::Unregister<IGreeter>());
    // Starts non-null, so the null check below shows that a failed TryGet clears the caller's
    // pointer.
    std::shared_ptr<IGreeter> found = std::make_shared<Greeter>("stale");
    EXPECT_FALSE(ServicesLocator::TryGet(found));
    EXPECT_EQ(found, nullptr);
}

TEST_F(ServicesLocatorTest, ANullInstanceIsRefusedNamingInstance)
{
    try
    {
        ServicesLocator::Register<IGreeter>(nullptr);
        FAIL() << "no error";
    }
    catch (const Engine::Core::ArgumentNullError& e)
    {
        EXPECT_EQ(e.ParamName(), "instance");
    }
    // A refused registration must leave no entry behind.
    std::shared_ptr<IGreeter> found;
    EXPECT_FALSE(ServicesLocator::TryGet(found));
}

} // namespace
} // namespace DIVovoziDozo::LocatorTests
