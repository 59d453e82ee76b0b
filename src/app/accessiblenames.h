#pragma once

class TForm1;

// Gives every control of the main window a name a person understands, for screen readers
// and other assistive tools ("Send", "Use Tor", "Margin column"). The design's name stays
// the control's objectName. Controls the design gave no hint get one.
void nameMainWindowControls(TForm1& form);
