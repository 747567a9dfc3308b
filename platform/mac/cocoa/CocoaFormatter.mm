#include "platform/mac/cocoa/CocoaFormatter.h"

// [main thread] every method.
@implementation CocoaFormatter_vStemvolta_au

- (BOOL)isPartialStringValid:(NSString*)partialString
            newEditingString:(NSString**)newString
            errorDescription:(NSString**)error {
    if (filterCharacterSet) {
        NSRange bad = [partialString rangeOfCharacterFromSet:[filterCharacterSet invertedSet]];
        if (bad.location != NSNotFound) return NO;
    }
    if (maxLength > 0 && (int)[partialString length] > maxLength) return NO;
    if (maxValue > 0 && [partialString intValue] > maxValue) return NO;
    return YES;
}

- (void)setAcceptableCharacterSet:(NSCharacterSet*)set {
    [set retain];
    [filterCharacterSet release];
    filterCharacterSet = set;
}

- (void)setMaximumLength:(int)length {
    maxLength = length;
}

- (void)setMaximumValue:(int)value {
    maxValue = value;
}

- (NSString*)stringForObjectValue:(id)object {
    return [object isKindOfClass:[NSString class]] ? object : nil;
}

- (BOOL)getObjectValue:(id*)object forString:(NSString*)string errorDescription:(NSString**)error {
    if (object) *object = [NSString stringWithString:string];
    return YES;
}

- (void)dealloc {
    [filterCharacterSet release];
    [super dealloc];
}

@end
