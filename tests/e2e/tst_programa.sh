#!/usr/bin/env bash
# The built program as a user meets it: started from a private copy of the program folder on a
# virtual X server and driven by real key events (xdotool) through the typical request on the
# simulator: open the demonstration project, connect "Térreo", read it (F5), change "Tempo mínimo
# ligado" of the device at address 1, write the modified devices, save the project (Ctrl+S, path
# typed in the file dialog) and close (Ctrl+Q). Then the simulation file and the saved project are
# checked by their contents: the value written is in both, and the value read from the other
# device (which differs from the project's) is in the saved project.
#
#   tst_programa.sh BUILD_DIR [CAPTURE_DIR]
#
# With CAPTURE_DIR (scripts/capturas.sh) the window is also captured as PNG at the main steps.
set -uo pipefail
# A deadline for the whole walk, below CTest's: on expiry the script gets TERM and still stops the
# program and the X server (a KILL from CTest would leave them running).
if [ -z "${TAVIX_E2E_PRAZO:-}" ]; then
  TAVIX_E2E_PRAZO=1 exec timeout -k 10 100 bash "$0" "$@"
fi
build=$1
capturas=${2:-}

fail() {
  echo "FALHA: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then
    echo "janelas visíveis:" >&2
    for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
      echo "  $w \"$(xdotool getwindowname "$w" 2>/dev/null)\"" >&2
    done
  fi
  [ -s "${tmp:-/nonexistent}/tavix.log" ] && { echo "saída do programa:" >&2; cat "$tmp/tavix.log" >&2; }
  [ -s "${tmp:-/nonexistent}/xvfb.log" ] && { echo "saída do Xvfb:" >&2; cat "$tmp/xvfb.log" >&2; }
  exit 1
}

# Missing tools fail the test: a check that cannot run must not pass.
for tool in Xvfb xauth xdotool python3; do
  command -v "$tool" >/dev/null || fail "'$tool' não está instalado (bash scripts/setup.sh)"
done
if [ -n "$capturas" ]; then
  { command -v import && command -v mogrify; } >/dev/null || fail "ImageMagick (import, mogrify) não está instalado (bash scripts/setup.sh)"
fi
[ -x "$build/bin/tavix" ] || fail "programa não encontrado em $build/bin (compile o alvo tavix)"
[ -x "$build/bin/tavix-cli" ] || fail "tavix-cli não encontrado em $build/bin"

tmp=$(mktemp -d)
xvfb_pid=""
tavix_pid=""
limpar() {
  [ -n "$tavix_pid" ] && kill "$tavix_pid" 2>/dev/null && wait "$tavix_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap limpar EXIT
trap 'fail "interrompido (prazo total de 100 s ou sinal)"' INT TERM HUP

# Polls a command every tenth of a second until it succeeds or the seconds run out.
ate() {
  local fim=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$fim" ] && return 1
    sleep 0.1
  done
}
# The first visible window whose name matches the regular expression.
janela() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
existe() { [ -n "$(janela "$1")" ]; }
sumiu() { [ -z "$(janela "$1")" ]; }
Principal='^.* ?Tavix 1\.23'
titulo() { xdotool getwindowname "$(janela "$Principal")" 2>/dev/null; }
tituloCasa() { [[ "$(titulo)" =~ $1 ]]; }
rodando() { kill -0 "$tavix_pid" 2>/dev/null; }

# Generous deadlines: a loaded machine is slow, but a step that never comes fails the test.
Prazo=40
# An error box on the way ends the wait at once.
ouErro() { "$@" || existe '^Erro$'; }
esperar() {
  ate "$Prazo" ouErro existe "$1" && ! existe '^Erro$' || fail "a janela \"$1\" não apareceu ($2)"
}
esperarTitulo() {
  ate "$Prazo" ouErro tituloCasa "$1" && ! existe '^Erro$' ||
    fail "o título não chegou a \"$1\" (está \"$(titulo)\"; $2)"
}

# Keys to a window: it gets the keyboard focus first, as a window manager would give it (there is
# none on the virtual server, and the focus does not come back by itself when a dialog closes).
teclas() {
  local w
  w=$(janela "$1") && [ -n "$w" ] || fail "a janela \"$1\" não está aberta"
  shift
  timeout 10 xdotool windowfocus --sync "$w" || fail "a janela $w não recebeu o foco"
  xdotool key --delay 40 "$@"
}
digitar() {
  local w
  w=$(janela "$1") && [ -n "$w" ] || fail "a janela \"$1\" não está aberta"
  timeout 10 xdotool windowfocus --sync "$w" || fail "a janela $w não recebeu o foco"
  xdotool type --delay 40 "$2"
}
# Presses a key on a window until it closes, as a user waiting for a dialog's OK would. Enter on
# the operations dialog does nothing while its run goes on.
fecharCom() {
  local fim=$((SECONDS + Prazo)) w
  while w=$(janela "$1"); [ -n "$w" ]; do
    [ "$SECONDS" -ge "$fim" ] && fail "a janela \"$1\" não fechou com $2 ($3)"
    timeout 10 xdotool windowfocus --sync "$w" 2>/dev/null && xdotool key "$2"
    ate 3 sumiu "$1"
  done
}
# A context menu: a window of the program with no WM_NAME, only _NET_WM_NAME "Tavix". Opened from
# the keyboard; the keys go to it through its keyboard grab. A key it missed leaves it open:
# Enter again.
menuAberto() {
  local w
  for w in $(xdotool search --onlyvisible --class '^tavix$' 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = Tavix ] && return 0
  done
  return 1
}
menuFechado() { ! menuAberto; }
menu() {
  teclas "$Principal" "$1"
  ate "$Prazo" menuAberto || fail "o menu de contexto não abriu"
  shift
  xdotool key --delay 40 "$@"
  local fim=$((SECONDS + Prazo))
  while ! ate 5 menuFechado; do
    [ "$SECONDS" -ge "$fim" ] && fail "o menu de contexto não fechou"
    xdotool key Return
  done
}
semErro() { sumiu '^(Erro|Aviso)$' || fail "o programa mostrou uma mensagem de erro ou aviso ($1)"; }
foto() {
  [ -n "$capturas" ] || return 0
  local w arquivo="$capturas/$1.png"
  # Only for the pictures: a moment for the window to finish painting.
  sleep 1
  w=$(janela "$Principal")
  eval "$(xdotool getwindowgeometry --shell "$w" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/g_\1=/p')"
  # The whole screen cut to the main window, so a dialog over it is in the picture too.
  import -window root -crop "${g_WIDTH}x${g_HEIGHT}+${g_X}+${g_Y}" +repage "$arquivo" || fail "captura $1"
  # No window manager draws a title bar here: the caption the program set goes in a strip on top.
  mogrify -gravity north -background '#3c3c3c' -splice 0x24 -font DejaVu-Sans -pointsize 13 \
    -fill white -annotate +0+4 "$(titulo)" +dither -colors 256 -strip -define png:format=png8 "$arquivo" ||
    fail "captura $1"
}

# A display the server picks itself (-displayfd): free, and written only once it accepts clients.
# It admits only holders of a cookie of our own, handed to every client through XAUTHORITY: access
# never rests on the host's rules or on a HOME, and a server that is not ours is told apart (it
# would let in a client without the cookie, or refuse one with it). No reset when the last client
# leaves (xdotool comes and goes), so no connection can meet a server half-way through a reset.
# When the display it got turns out not to be its own, the server is started again on a display
# picked at random from a high range.
export XAUTHORITY="$tmp/Xauthority"
cookie=$(mcookie 2>/dev/null || od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
[ "${#cookie}" -eq 32 ] || fail "cookie do Xvfb"
: >"$tmp/xvfb.auth"
xauth -q -f "$tmp/xvfb.auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie" || fail "xauth (arquivo do Xvfb)"
nosso() {
  xdotool getdisplaygeometry >/dev/null 2>&1 &&
    ! XAUTHORITY=/dev/null xdotool getdisplaygeometry >/dev/null 2>&1
}
for tentativa in 1 2 3; do
  rm -f "$tmp/display" "$XAUTHORITY"
  numero=()
  [ "$tentativa" -gt 1 ] && numero=(":$((200 + RANDOM % 700))")
  exec 3>"$tmp/display"
  Xvfb "${numero[@]}" -displayfd 3 -auth "$tmp/xvfb.auth" -noreset -nolisten tcp -screen 0 1280x800x24 \
    >"$tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  ate 30 test -s "$tmp/display" || { kill -0 "$xvfb_pid" 2>/dev/null && fail "o Xvfb não iniciou"; }
  if [ -s "$tmp/display" ]; then
    export DISPLAY=":$(head -n1 "$tmp/display")"
    : >"$XAUTHORITY"
    xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie" || fail "xauth (arquivo dos clientes)"
    nosso && break
  fi
  echo "o Xvfb não obteve um display próprio (${DISPLAY:-nenhum}, tentativa $tentativa):" >&2
  cat "$tmp/xvfb.log" >&2
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  [ "$tentativa" -eq 3 ] && fail "nenhum display próprio para o Xvfb"
done
# The pointer away from the windows: keys go where the focus was given, never under the pointer.
xdotool mousemove 0 0

# A private program folder (the data folder is the program folder when writable: tavix.ini and
# the simulation file stay in it), home and runtime folder.
cp -a "$build/bin" "$tmp/programa" || fail "cópia da pasta do programa"
rm -f "$tmp/programa/tavix.ini"
mkdir -p "$tmp/home" "$tmp/run" "$tmp/saida"
chmod 700 "$tmp/run"
# The device at address 2 gets "Tempo mínimo ligado" 150 in the simulation file (the project says
# 180): only a read brings that value into the saved project. tavix-cli re-encodes the block, so
# its checksum stays right.
sim="$tmp/programa/Interfaces/simulador.xml"
cli="$tmp/programa/tavix-cli"
fc10="$tmp/programa/Equipamentos/FC10_v1.eqp"
python3 -c 'import sys, xml.etree.ElementTree as ET
print(next(e.get("dados") for e in ET.parse(sys.argv[1]).iter("equip") if e.get("end") == "2"))' \
  "$sim" >"$tmp/bloco2.hex" || fail "bloco do endereço 2 no arquivo de simulação"
"$cli" decodificar "$fc10" "@$tmp/bloco2.hex" >"$tmp/valores2.txt" || fail "tavix-cli decodificar"
antes=$'Operação\tTempo mínimo ligado\t'
grep -qx "${antes}180" "$tmp/valores2.txt" || fail "valor inicial do endereço 2"
while IFS= read -r linha; do
  [ "$linha" = "${antes}180" ] && linha="${antes}150"
  printf '%s\n' "$linha"
done <"$tmp/valores2.txt" >"$tmp/valores2-novo.txt"
"$cli" codificar "$fc10" "$tmp/valores2-novo.txt" >"$tmp/bloco2-novo.hex" || fail "tavix-cli codificar"
python3 - "$sim" "$(cat "$tmp/bloco2.hex")" "$(cat "$tmp/bloco2-novo.hex")" <<'EOF2' ||
import sys
caminho, antigo, novo = sys.argv[1:4]
texto = open(caminho, encoding="utf-8").read()
antigo, novo = 'dados="%s"' % antigo, 'dados="%s"' % novo
if texto.count(antigo) != 1:
    sys.exit(1)
open(caminho, "w", encoding="utf-8").write(texto.replace(antigo, novo))
EOF2
  fail "arquivo de simulação preparado"
original="$tmp/simulador-original.xml"
cp "$sim" "$original"
# xcb instead of the offscreen platform the other tests use: real windows, real key events.
ambiente=(QT_QPA_PLATFORM=xcb HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run"
  XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share")
# The program's own environment reaches the server before the program is judged on it.
env "${ambiente[@]}" xdotool getdisplaygeometry >/dev/null 2>&1 ||
  fail "um cliente com o ambiente do programa não conecta ao Xvfb em $DISPLAY"
janelaOuFim() { existe "$Principal" || ! rodando; }
for tentativa in 1 2 3; do
  (cd "$tmp/programa" && exec env "${ambiente[@]}" ./tavix >"$tmp/tavix.log" 2>&1) &
  tavix_pid=$!
  ate "$Prazo" janelaOuFim
  rodando && break
  # Gone before its window: what it said goes to the log, and it is started again (a program that
  # never opens still fails the test on the third start).
  wait "$tavix_pid"
  echo "o programa terminou antes de abrir a janela (código $?, início $tentativa):" >&2
  cat "$tmp/tavix.log" >&2
  tavix_pid=""
  [ "$tentativa" -eq 3 ] && fail "o programa não abriu"
  sleep 1
done
esperar "$Principal" "o programa não abriu"
esperarTitulo '^Tavix 1\.23' "início sem projeto"
foto 1-primeira-execucao

# Alt+D: "Abrir projeto de demonstração"; the tree has the focus on "Térreo".
teclas "$Principal" alt+d
esperarTitulo '^Sem título - Tavix' "projeto de demonstração"
semErro "projeto de demonstração"

# Shift+F10: the network's menu, "Conectar" first; then F5 reads the network.
menu shift+F10 Down Return
semErro "conectar"
teclas "$Principal" F5
esperar '^Operações$' "leitura da rede (F5)"
# The picture once the run has shown its outcome (the test itself never waits on a clock).
[ -n "$capturas" ] && { sleep 2; foto 2-leitura; }
fecharCom '^Operações$' Return "leitura"
semErro "leitura"

# The first device; Ctrl+F finds the value, F6 goes to its editor, F6 back to the tree commits it.
teclas "$Principal" Down ctrl+f
digitar "$Principal" "tempo minimo ligado"
teclas "$Principal" F6
digitar "$Principal" "300"
teclas "$Principal" F6
esperarTitulo '^Sem título\* - Tavix' "valor alterado"
foto 3-valor-alterado

# Back on "Térreo": its menu's "Escrever dados modificados" (Desconectar, Procurar equipamentos,
# Ler dados, Escrever todos dados, Escrever dados modificados; "Configurar rede" is disabled).
teclas "$Principal" Up
menu shift+F10 Down Down Down Down Down Return
esperar '^Operações$' "escrita dos modificados"
fecharCom '^Operações$' Return "escrita"
semErro "escrita"

# Ctrl+S on an untitled project asks where; the path is typed into the file dialog.
projeto="$tmp/saida/obra.pjc"
teclas "$Principal" ctrl+s
esperar '^Salvar Projeto Configurador$' "Ctrl+S"
digitar '^Salvar Projeto Configurador$' "$projeto"
fecharCom '^Salvar Projeto Configurador$' Return "salvar"
esperar '^Informação$' "confirmação de projeto salvo"
fecharCom '^Informação$' Return "projeto salvo"
esperarTitulo '^obra\.pjc - Tavix' "projeto salvo"
semErro "salvar"
foto 4-projeto-salvo

# Ctrl+Q closes; the simulator writes what it received when the network goes.
teclas "$Principal" ctrl+q
ate "$Prazo" bash -c "! kill -0 $tavix_pid 2>/dev/null" || fail "o programa não fechou com Ctrl+Q"
wait "$tavix_pid"
status=$?
tavix_pid=""
[ "$status" -eq 0 ] || fail "o programa terminou com o código $status"

# By content. "Tempo mínimo ligado" of the FC-10 is two bytes, least significant first, at offset
# 67 of its block: 300 is 2C 01 (it was 180, B4 00).
[ -f "$projeto" ] || fail "o projeto não foi salvo em $projeto"
python3 - "$tmp/programa/Interfaces/simulador.xml" "$original" "$projeto" <<'EOF' || fail "conteúdo"
import sys
import xml.etree.ElementTree as ET

sim, original, projeto = sys.argv[1:4]

def blocos(caminho, tag, campo):
    return {e.get("end"): bytes.fromhex(e.get(campo)) for e in ET.parse(caminho).iter(tag)}

novo = blocos(sim, "equip", "dados")
antes = blocos(original, "equip", "dados")
salvo = blocos(projeto, "equip", "configs")
erros = []
if novo["1"][67:69] != bytes([0x2C, 0x01]):
    erros.append("simulador, endereço 1: bytes 67-68 são %s, esperado 2c01" % novo["1"][67:69].hex())
if antes["1"][67:69] != bytes([0xB4, 0x00]):
    erros.append("simulador original, endereço 1: bytes 67-68 inesperados")
for end in antes:
    if end != "1" and novo[end] != antes[end]:
        erros.append("simulador, endereço %s: dados mudaram sem ter sido escritos" % end)
if salvo.get("1") != novo["1"]:
    erros.append("projeto salvo, endereço 1: bloco difere do que o simulador recebeu")
if salvo.get("2") != antes["2"]:
    erros.append("projeto salvo, endereço 2: bloco difere do que o simulador tem (não foi lido?)")
for e in erros:
    print(e, file=sys.stderr)
sys.exit(1 if erros else 0)
EOF
listagem=$("$cli" projeto "$projeto") || fail "tavix-cli projeto $projeto"
valores=$(echo "$listagem" | awk -F'\t' '/^  equipamento:/ { end = $2 } $2 == "Tempo mínimo ligado" { print end "=" $3 }')
[ "$(echo "$valores" | tr '\n' ' ')" = "1=300 2=150 " ] ||
  fail "valores de \"Tempo mínimo ligado\" no projeto salvo: $(echo "$valores" | tr '\n' ' ')"
echo "ok"
