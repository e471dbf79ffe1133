// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { hitCommand, hitPath, matchCommands, staticCommands, type SearchHit } from './commands';
import { isTypingTarget, shortcutFor, type KeyPress } from './shortcuts';

describe('palette commands', () => {
  const commands = staticCommands({ showAdmin: false });

  it('offers every create action and the sidebar views under their group', () => {
    const labels = commands.map((c) => c.label);
    expect(labels).toEqual(
      expect.arrayContaining(['New invoice', 'New quote', 'New client', 'New transaction', 'New employee', 'Clients']),
    );
    expect(labels.some((l) => /^Bookkeeping › Trial Balance$/.test(l))).toBe(true);
    expect(commands.find((c) => c.label === 'Admin')).toBeUndefined();
    expect(staticCommands({ showAdmin: true }).some((c) => c.to === '/admin')).toBe(true);
  });

  it.each([
    ['trial', ['Bookkeeping › Trial Balance']],
    ['new inv', ['New invoice']],
    ['NEW Q', ['New quote']],
    ['zzz', []],
  ])('"%s" matches %j', (query, expected) => {
    expect(matchCommands(commands, query).map((c) => c.label)).toEqual(expected);
  });

  it('puts labels that start with the query first', () => {
    const found = matchCommands(commands, 'clients').map((c) => c.label);
    expect(found[0]).toBe('Clients');
  });

  it.each<[SearchHit, string]>([
    [{ kind: 'client', id: 4, title: 'Thandi Mokoena', subtitle: 'thandi@example.co.za' }, '/clients/4'],
    [{ kind: 'invoice', id: 9, title: 'INV-9', subtitle: '' }, '/invoice/9'],
    [{ kind: 'quote', id: 2, title: 'Q-2', subtitle: '' }, '/quote/2'],
    [{ kind: 'employee', id: 3, title: 'Sipho Dube', subtitle: 'E-3' }, '/payroll/employee/3'],
    [{ kind: 'project', id: 5, title: 'Rebrand', subtitle: 'active' }, '/project/5'],
    [{ kind: 'task', id: 6, title: 'Call', subtitle: 'todo' }, '/tasks?task=6'],
  ])('a found %j opens %s', (hit, path) => {
    expect(hitPath(hit)).toBe(path);
    expect(hitCommand(hit).section).toBe('Records');
  });

  it('names a record without a title by its kind and id', () => {
    expect(hitCommand({ kind: 'task', id: 7, title: '', subtitle: 'todo' })).toMatchObject({
      label: 'Task 7',
      hint: 'Task · todo',
    });
  });
});

describe('shortcuts', () => {
  const press = (over: Partial<KeyPress>): KeyPress => ({
    key: '',
    ctrlKey: false,
    metaKey: false,
    altKey: false,
    shiftKey: false,
    typing: false,
    ...over,
  });
  it.each([
    [press({ key: 'k', ctrlKey: true }), 'palette'],
    [press({ key: 'K', metaKey: true, typing: true }), 'palette'],
    [press({ key: '/' }), 'palette'],
    [press({ key: '/', typing: true }), null],
    [press({ key: '?', shiftKey: true }), 'help'],
    [press({ key: '?', typing: true }), null],
    [press({ key: 's', ctrlKey: true, typing: true }), 'save'],
    [press({ key: 'n', altKey: true }), 'new'],
    [press({ key: 'ArrowRight', altKey: true }), 'next-page'],
    [press({ key: 'ArrowLeft', altKey: true }), 'previous-page'],
    [press({ key: 'ArrowLeft' }), null],
    [press({ key: 'k' }), null],
  ])('%j asks for %s', (keyPress, action) => {
    expect(shortcutFor(keyPress)).toBe(action);
  });
});

describe('typing targets', () => {
  it('treats text fields as typing and buttons or checkboxes as not', () => {
    const text = document.createElement('input');
    const box = document.createElement('input');
    box.type = 'checkbox';
    expect([
      isTypingTarget(text),
      isTypingTarget(box),
      isTypingTarget(document.createElement('textarea')),
      isTypingTarget(document.createElement('button')),
      isTypingTarget(null),
    ]).toEqual([true, false, true, false, false]);
  });
});
