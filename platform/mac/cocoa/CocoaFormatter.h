#pragma once
// The text entry's input filter: a set of acceptable characters, a maximum
// length and a maximum integer value (0: no limit). This platform's text
// field does not enforce a refusal itself; the editor view asks the
// formatter after every change and puts the last accepted text back.
#import <AppKit/AppKit.h>

@interface CocoaFormatter_vStemvolta_au : NSFormatter {
    NSCharacterSet* filterCharacterSet; // retained, or nil
    int maxLength;
    int maxValue;
}
- (void)setAcceptableCharacterSet:(NSCharacterSet*)set;
- (void)setMaximumLength:(int)length;
- (void)setMaximumValue:(int)value;
@end
