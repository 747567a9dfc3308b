// The text entry's formatter as the view sets it up for each parameter type:
// characters, length and value limits, and its object conversions.
#include "platform/mac/cocoa/CocoaFormatter.h"

#include "framework/IParam.h"
#include "platform/mac/cocoa/CocoaEventMap.h"

#include <gtest/gtest.h>

namespace {

CocoaFormatter_vStemvolta_au* FormatterFor(int paramType, int maxLength, int maxValue) {
    CocoaFormatter_vStemvolta_au* formatter =
        [[[CocoaFormatter_vStemvolta_au alloc] init] autorelease];
    if (const char* accepted = CocoaEventMap::AcceptableCharacters(paramType))
        [formatter setAcceptableCharacterSet:[NSCharacterSet
                                                 characterSetWithCharactersInString:
                                                     [NSString stringWithUTF8String:accepted]]];
    [formatter setMaximumLength:maxLength];
    [formatter setMaximumValue:maxValue];
    return formatter;
}

TEST(CocoaFormatter, PartialTextsPerParameterType) {
    struct Case {
        int type;
        int maxLength;
        int maxValue;
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {IParam::kTypeDouble, 8, 0, "-6", true},
        {IParam::kTypeDouble, 8, 0, "+12.5", true},
        {IParam::kTypeDouble, 8, 0, "", true},
        {IParam::kTypeDouble, 8, 0, "-6x", false}, // a letter
        {IParam::kTypeDouble, 8, 0, "1e3", false},
        {IParam::kTypeDouble, 8, 0, "12345678", true},
        {IParam::kTypeDouble, 8, 0, "123456789", false}, // a ninth character
        {IParam::kTypeInt, 8, 0, "42", true},
        {IParam::kTypeInt, 8, 0, "4.2", false}, // no point for integers
        {IParam::kTypeEnum, 8, 0, "-3", true},
        {IParam::kTypeBool, 8, 0, "1", true},
        {IParam::kTypeBool, 8, 0, "on", false},
        {IParam::kTypeNone, 8, 0, "any text", true},                 // no character filter
        {IParam::kTypeNone, 0, 0, "a text longer than eight", true}, // no limit
        {IParam::kTypeInt, 0, 100, "100", true},
        {IParam::kTypeInt, 0, 100, "101", false},
        {IParam::kTypeInt, 0, 100, "-500", true},
    };
    for (const Case& c : cases) {
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        CocoaFormatter_vStemvolta_au* formatter = FormatterFor(c.type, c.maxLength, c.maxValue);
        const BOOL valid = [formatter isPartialStringValid:[NSString stringWithUTF8String:c.text]
                                          newEditingString:NULL
                                          errorDescription:NULL];
        EXPECT_EQ(valid ? true : false, c.valid) << c.type << " \"" << c.text << "\"";
        [pool release];
    }
}

TEST(CocoaFormatter, ObjectConversions) {
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    CocoaFormatter_vStemvolta_au* formatter = FormatterFor(IParam::kTypeDouble, 8, 0);
    EXPECT_STREQ([[formatter stringForObjectValue:@"-6.0"] UTF8String], "-6.0");
    EXPECT_EQ([formatter stringForObjectValue:[NSNumber numberWithInt:3]], nil);
    NSMutableString* source = [NSMutableString stringWithString:@"12"];
    id object = nil;
    EXPECT_TRUE([formatter getObjectValue:&object forString:source errorDescription:NULL]);
    [source appendString:@"3"];
    EXPECT_STREQ([object UTF8String], "12"); // a copy, not the editing string
    // A replaced character set is released, the new one used.
    [formatter setAcceptableCharacterSet:[NSCharacterSet letterCharacterSet]];
    EXPECT_TRUE([formatter isPartialStringValid:@"abc"
                               newEditingString:NULL
                               errorDescription:NULL]);
    EXPECT_FALSE([formatter isPartialStringValid:@"12"
                                newEditingString:NULL
                                errorDescription:NULL]);
    [pool release];
}

} // namespace
