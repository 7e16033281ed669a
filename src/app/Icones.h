#pragma once
#include <QIcon>
#include <QPixmap>

// The program's own 16x16 images: the tree's node and state images and the button glyphs.
namespace Icones
{
// Roles of the node images (ilRedes).
enum Imagem {
    Rede = 0,
    Equip = 1,
    Ler = 2,
    Escrever = 3,
    Relogio = 4,
    Procurar = 5,
    Configurar = 6,
    Conectar = 7,
    Desconectar = 8,
    Replicar = 9,
    QuantidadeImagens = 12
};
// State images (ilRedes2).
enum Estado { NaoConectado = 0, Conectado = 1 };
// Glyphs of the buttons above the tree.
enum Glifo { Abrir, Salvar, SalvarComo, Remover, AddRede, AddEquip, Desfazer, Refazer };

QPixmap ilRedes(int imagem);
QPixmap ilRedes2(int estado);
QIcon glifo(Glifo glifo);
} // namespace Icones
