import { describe, expect, it } from 'vitest';
import { allowedRoleKeys, definitionKey, groupDefinitions, positiveId, searchDefinitions } from './permissionRules';

describe('definitions', () => {
  it('keys a definition without key as controller.method and groups it under its label', () => {
    const d = { controller: 'InvoiceController', method: 'store' };
    expect(definitionKey(d)).toBe('InvoiceController.store');
    expect(groupDefinitions([d])).toEqual([{ name: 'InvoiceController', label: 'Invoice', definitions: [d] }]);
  });

  it('groups by the key prefix, else "Other", sorted by name', () => {
    const groups = groupDefinitions([{ key: 'Role.view' }, { description: 'loose' }, { key: 'Client.create' }]);
    expect(groups.map((g) => g.name)).toEqual(['Client', 'Other', 'Role']);
  });

  it('searches keys and descriptions in any case', () => {
    const list = [
      { key: 'Client.create', description: 'Create Client' },
      { key: 'Role.view', description: 'See roles' },
    ];
    expect(searchDefinitions(list, 'ROLES').map(definitionKey)).toEqual(['Role.view']);
    expect(searchDefinitions(list, '  ')).toHaveLength(2);
  });
});

describe('role permission lists', () => {
  it('takes texts as keys and objects whose allowed flag is set', () => {
    expect(allowedRoleKeys({ data: { items: ['A.view'] } })).toEqual(['A.view']);
    const entries = [
      { key: 'A.view', allowed: 'true' },
      { key: 'A.create', allowed: '0' },
      { controller: 'B', method: 'list', allowed: 1 },
      { allowed: true },
    ];
    expect(allowedRoleKeys({ data: { items: entries } })).toEqual(['A.view', 'B.list']);
  });
});

it('accepts only positive whole numbers as a remembered user', () => {
  expect(positiveId('12')).toBe('12');
  expect([positiveId('0'), positiveId('-3'), positiveId('x'), positiveId(null)]).toEqual([
    undefined,
    undefined,
    undefined,
    undefined,
  ]);
});
