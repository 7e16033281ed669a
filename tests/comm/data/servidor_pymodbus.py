#!/usr/bin/python3
# An independent Modbus TCP server (pymodbus) of one device laid out as Tavix's device profile says:
# identification in input registers from 0, reset command at 0x0F00, clock at 0x0F10, block at 0x1000.
# Prints the port it listens on (loopback, chosen by the system) first, then "reset" and "relogio ..."
# lines as those registers are written.
import asyncio
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server.async_io import ModbusTcpServer

UNIT = int(sys.argv[1]) if len(sys.argv) > 1 else 7
BLOCK = bytes((i * 3 + 1) % 256 for i in range(301))


def text(value, size):
    raw = value.encode("utf-8")[:size].ljust(size, b"\0")
    return [raw[i] << 8 | raw[i + 1] for i in range(0, size, 2)]


def registers(data):
    data = data + b"\0" * (len(data) % 2)
    return [data[i] << 8 | data[i + 1] for i in range(0, len(data), 2)]


IDENTIFICATION = (
    [123456 >> 16, 123456 & 0xFFFF, 5]
    + text("1.0-py", 32)
    + text("Controlador Python", 64)
    + text("Laboratório", 64)
    + [len(BLOCK) >> 16, len(BLOCK) & 0xFFFF]
)


class Holding(ModbusSequentialDataBlock):
    def setValues(self, address, values):
        super().setValues(address, values)
        if address == 0x0F00 and list(values)[:1] == [1]:
            print("reset", flush=True)
        elif address == 0x0F10:
            print("relogio", *values, flush=True)


async def main():
    holding = [0] * 0x10 + [2024, 1, 2, 3, 4, 5] + [0] * (0x100 - 0x16) + registers(BLOCK)
    store = ModbusSlaveContext(
        ir=ModbusSequentialDataBlock(0, IDENTIFICATION),
        hr=Holding(0x0F00, holding),
        zero_mode=True,
    )
    context = ModbusServerContext(slaves={UNIT: store}, single=False)
    server = ModbusTcpServer(context, address=("127.0.0.1", 0))
    task = asyncio.create_task(server.serve_forever())
    await server.serving
    print(server.server.sockets[0].getsockname()[1], flush=True)
    await task


asyncio.run(main())
