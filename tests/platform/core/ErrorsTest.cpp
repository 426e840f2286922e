/*
 * Tests the engine's exception family: type names, parameter names, base classes, chains of inner
 * errors and the full text for logs. An inner error is passed as an exception_ptr and read back
 * through Inner for one level or BaseError for the end of the chain. Code that catches by base
 * class or matches message text depends on these results.
 */
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Engine::Core;

TEST(Errors, TypeNamesComeFromTheDynamicType)
{
    struct Case
    {
        std::exception_ptr error;
        const char* typeName;
        const char* fullTypeName;
    };
    // Each error is stored as its concrete type but caught below as Error&, so the names must come
    // from the object itself and not from the type in the catch clause.
    const Case cases[] = {
        {std::make_exception_ptr(ArgumentNullError("target")), "ArgumentNullError", "Engine.Core.ArgumentNullError"},
        {std::make_exception_ptr(TaskCanceledError()), "TaskCanceledError", "Engine.Core.TaskCanceledError"},
        {std::make_exception_ptr(FileNotFoundError("gone")), "FileNotFoundError", "Engine.Core.FileNotFoundError"},
    };
    for (const auto& c : cases)
    {
        try
        {
            std::rethrow_exception(c.error);
        }
        catch (const Error& e)
        {
            EXPECT_EQ(e.TypeName(), c.typeName);
            EXPECT_EQ(e.FullTypeName(), c.fullTypeName);
        }
    }
}

TEST(Errors, ArgumentErrorsCarryTheParameterNameExactly)
{
    ArgumentNullError nullError("_settings");
    EXPECT_EQ(nullError.ParamName(), "_settings");
    // The parameter name is added to the message as a suffix, to the default text as well as to a
    // custom one.
    EXPECT_EQ(nullError.Message(), "Value cannot be null. (Parameter '_settings')");
    ArgumentOutOfRangeError range("index", "Index must be positive.");
    EXPECT_EQ(range.ParamName(), "index");
    EXPECT_EQ(range.Message(), "Index must be positive. (Parameter 'index')");
    InvalidOperationError plain("bad state");
    // Errors without a parameter answer with an empty name, so it can be read through the base
    // class.
    EXPECT_EQ(plain.ParamName(), "");
    EXPECT_EQ(plain.Message(), "bad state");
    EXPECT_STREQ(plain.what(), "bad state");
}

TEST(Errors, HierarchyMatchesCatchSites)
{
    // EXPECT_THROW also accepts derived types, so each of these lines proves that a catch of the
    // named base receives the thrown error.
    EXPECT_THROW(throw TaskCanceledError(), OperationCanceledError);
    EXPECT_THROW(throw EndOfStreamError(), IOError);
    EXPECT_THROW(throw DirectoryNotFoundError(), IOError);
    EXPECT_THROW(throw ArgumentNullError("x"), ArgumentError);
    EXPECT_THROW(throw JsonError(), Error);
    EXPECT_THROW(throw MissingReferenceError(), std::exception);
}

TEST(Errors, BaseErrorIsTheInnermost)
{
    // Built from the inside out: outer holds middle, which holds the timeout. Inner stops at
    // "middle", while BaseError follows the chain to "slow".
    std::exception_ptr innermost = std::make_exception_ptr(TimeoutError("slow"));
    std::exception_ptr middle = std::make_exception_ptr(InvalidOperationError("middle", innermost));
    Error outer("outer", middle);
    ASSERT_NE(outer.Inner(), nullptr);
    EXPECT_EQ(outer.Inner()->Message(), "middle");
    EXPECT_EQ(outer.BaseError().Message(), "slow");
    EXPECT_EQ(outer.BaseError().TypeName(), "TimeoutError");
    EXPECT_EQ(&TimeoutError("alone").BaseError() != nullptr, true);
}

TEST(Errors, NonEngineInnerIsWrapped)
{
    // A standard exception is wrapped so that Inner can still return an engine error. It keeps its
    // message and shows its type name without the namespace.
    Error outer("outer", std::make_exception_ptr(std::runtime_error("std failure")));
    ASSERT_NE(outer.Inner(), nullptr);
    EXPECT_EQ(outer.Inner()->Message(), "std failure");
    EXPECT_EQ(outer.Inner()->TypeName(), "runtime_error");
}

TEST(Errors, AggregateBaseErrorIsFirstInnersInnermost)
{
    auto deep = std::make_exception_ptr(KeyNotFoundError("missing key"));
    auto first = std::make_exception_ptr(InvalidDataError("bad", deep));
    auto second = std::make_exception_ptr(TimeoutError());
    // Only the first inner error is followed, from "bad" down to "missing key"; the timeout in
    // second place has no effect.
    AggregateError aggregate({first, second});
    EXPECT_EQ(aggregate.Inners().size(), 2u);
    EXPECT_EQ(aggregate.BaseError().Message(), "missing key");
}

TEST(Errors, FullTextHasTypeMessageInnerAndStack)
{
    Error outer("outer", std::make_exception_ptr(FormatError("bad pattern")));
    std::string text = outer.FullText();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The types and messages form one line, outermost first, and the stack follows beneath it.
    EXPECT_EQ(text.rfind("Engine.Core.Error: outer ---> Engine.Core.FormatError: bad pattern\n", 0), 0u) << text;
    EXPECT_NE(text.find("  at "), std::string::npos);
}
