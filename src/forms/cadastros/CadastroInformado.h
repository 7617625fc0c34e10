#pragma once
// The handlers bound to no control that ask for one code and copy that record of a company: the
// answer written with the record's digits, any error in a box.
#include <functional>
#include <string>

#include "forms/copiador/Contexto.h"

namespace talvex::transfer {

// Asks `pergunta` (title `titulo`); a non-empty answer is turned into a number written with
// `digitos` digits and handed to `copia`. A text that is no number, or an error of the copy, is the
// box "O seguinte erro ocorreu : " + its text.
void CadastraInformado(copiador::ContextoCopia& ctx, const std::string& titulo, const std::string& pergunta,
                       int digitos, const std::function<void(const std::string& codigo)>& copia);

// "Novo Produto": one product of `empresa`, its code of eight digits like every product code.
void CadastraProduto1Click(copiador::ContextoCopia& ctx, const std::string& empresa);
// "Novo cliente": one customer of `empresa`, six digits.
void Cdigo1Click(copiador::ContextoCopia& ctx, const std::string& empresa);

}  // namespace talvex::transfer
