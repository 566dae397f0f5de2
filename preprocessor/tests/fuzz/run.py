#!/usr/bin/env python3
"""Mutation fuzzing of zarvex: runs a (sanitizer) build of the program on mutated sources made from
the case inputs and reports any run that does not end with status 0 or 1, prints a sanitizer report,
or takes longer than the time limit (unless it holds a WHILE, which may loop for ever).

    run.py ZARVEX [SECONDS] [SEED]
"""
import glob, os, random, subprocess, sys, tempfile, time

def seeds(root):
    found = []
    for p in glob.glob(os.path.join(root, 'tests', '*cases', '*', 'in', '**', '*'), recursive=True):
        if os.path.isfile(p) and os.path.getsize(p) < 20000:
            found.append(open(p, 'rb').read())
    return found or [b'%EVAL(1+2)\n']

TOKENS = [b'%', b'%*', b'(', b')', b',', b'\n', b'$include(', b'%DEFINE(', b'%EVAL(', b'%REPEAT(',
          b'%WHILE(', b'%IF(', b')THEN(', b')ELSE(', b')FI', b'%SET(', b'%MATCH(', b"%'", b'%9', b'\x00',
          b'\xff', b'LOCAL ', b'%EXIT', b'%SUBSTR(', b'%LEN(', b'%METACHAR(', b' @TO ', b'%(', b'0FFFFH', b'*']

def mutate(data, rnd):
    data = bytearray(data)
    for _ in range(rnd.randint(1, 8)):
        op = rnd.randrange(4)
        pos = rnd.randint(0, len(data))
        if op == 0 and data:
            del data[pos:pos + rnd.randint(1, 16)]
        elif op == 1:
            data[pos:pos] = rnd.choice(TOKENS)
        elif op == 2:
            data[pos:pos] = bytes(rnd.randrange(256) for _ in range(rnd.randint(1, 4)))
        else:
            piece = data[pos:pos + rnd.randint(1, 64)]
            data[pos:pos] = piece * rnd.randint(1, 20)
    return bytes(data)

def main():
    zarvex = os.path.abspath(sys.argv[1])
    limit = float(sys.argv[2]) if len(sys.argv) > 2 else 60
    rnd = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    corpus = seeds(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    work = tempfile.mkdtemp(prefix='zarvex-fuzz.')
    env = dict(os.environ, COPYRIGHT='NORVALE')
    for inc in ('defs.inc', 'd.inc'):
        open(os.path.join(work, inc), 'wb').write(b'd1\n%EVAL(1)\n')
    runs = bad = 0
    end = time.time() + limit
    while time.time() < end:
        data = mutate(rnd.choice(corpus), rnd)
        src = os.path.join(work, 'f.a51')
        open(src, 'wb').write(data)
        try:
            r = subprocess.run([zarvex, 'f.a51'], cwd=work, env=env, input=b'line\n', capture_output=True, timeout=10)
            failed = r.returncode not in (0, 1) or b'Sanitizer' in r.stderr or b'runtime error' in r.stderr
        except subprocess.TimeoutExpired:
            # a WHILE whose condition stays true never ends, by the language's own rules
            failed = b'WHILE' not in data.upper()
        runs += 1
        if failed:
            bad += 1
            keep = os.path.join(work, f'crash{bad}.a51')
            open(keep, 'wb').write(data)
            print('FAILED:', keep)
    print(f'{runs} runs, {bad} failures')
    sys.exit(1 if bad else 0)

main()
