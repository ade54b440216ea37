// The bodies of the main window's two login commands, kept beside the login units they
// call so that the form's unit stays a form.
#pragma once

namespace auth {

class TFRMPortero;

// "Autenticar DB": database or directory login of the typed user, then the result box.
void Button1Click(TFRMPortero& Form);
// "Button2": authentication through the directory COM server, then the result box.
void Button2Click(TFRMPortero& Form);

}  // namespace auth
