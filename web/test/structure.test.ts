import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { describeStructure, floorOf, readImports, roomOf } from './imports';

const imports = readImports(join(__dirname, '..'));
const structure = describeStructure(imports);

describe('the import structure of the web interface', () => {
  it('reads the imports of every floor', () => {
    expect(structure.arrows.map((arrow) => `${arrow.from} -> ${arrow.to}`)).toEqual(
      expect.arrayContaining(['main.tsx -> shell', 'shell -> views/work', 'views/work -> shell/kit', 'shell/kit -> engine']),
    );
  });

  it('gives every folder a floor', () => {
    expect(structure.rooms.filter((room) => floorOf(room) < 0)).toEqual([]);
  });

  it('imports only from lower floors, and no view from another view', () => {
    expect(structure.wrong.map((arrow) => `${arrow.from} -> ${arrow.to}`)).toEqual([]);
  });

  it('has no import circle', () => {
    expect(structure.circles).toEqual([]);
  });
});

describe('the structure check', () => {
  const check = (edges: [string, string][]) =>
    describeStructure(edges.map(([from, to]) => ({ from, to })));

  it.each([
    ['a view importing the frame', ['views/work/Board.tsx', 'shell/App.tsx'], 'views/work -> shell'],
    ['a view importing another view', ['views/work/Board.tsx', 'views/setup/Onboarding.tsx'], 'views/work -> views/setup'],
    ['the kit importing a view', ['shell/kit/states.tsx', 'views/cluster/Cluster.tsx'], 'shell/kit -> views/cluster'],
    ['the engine importing the kit', ['engine/client.ts', 'shell/kit/format.ts'], 'engine -> shell/kit'],
    ['a folder without a floor', ['shell/App.tsx', 'lib/thing.ts'], 'shell -> lib'],
  ] as const)('flags %s', (_, [from, to], arrow) => {
    expect(check([[from, to]]).wrong.map((w) => `${w.from} -> ${w.to}`)).toEqual([arrow]);
  });

  it('finds a circle between files of one room', () => {
    const { circles, wrong } = check([
      ['engine/adapter.ts', 'engine/desktop.ts'],
      ['engine/desktop.ts', 'engine/adapter.ts'],
      ['engine/client.ts', 'engine/types.ts'],
    ]);
    expect(wrong).toEqual([]);
    expect(circles).toEqual([['engine/adapter.ts', 'engine/desktop.ts']]);
  });

  it('puts a file in the deepest room that holds it', () => {
    expect([roomOf('shell/kit/icons.tsx'), roomOf('shell/App.tsx'), roomOf('views/work/board/Columns.tsx'), roomOf('main.tsx')]).toEqual([
      'shell/kit',
      'shell',
      'views/work',
      'main.tsx',
    ]);
  });
});
