import { useMemo, useState } from 'react';
import { ChevronDown, ChevronRight } from 'lucide-react';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, TableHead } from '@/core/ui';
import { definitionKey, groupDefinitions, searchDefinitions, type PermissionDefinition, type Role } from './permissionRules';

/** One role's permissions by group, with single switches and bulk changes. */
export function RolePermissionsCard({
  role,
  allowed,
  definitions,
  loadingDefinitions,
  canManage,
  bulkRunning,
  onToggle,
  onBulk,
}: {
  role: Role | undefined;
  allowed: Set<string>;
  definitions: PermissionDefinition[];
  loadingDefinitions: boolean;
  canManage: boolean;
  bulkRunning: boolean;
  onToggle: (key: string, value: boolean) => void;
  onBulk: (keys: string[], value: boolean) => void;
}) {
  const [search, setSearch] = useState('');
  const visible = useMemo(() => searchDefinitions(definitions, search), [definitions, search]);
  const groups = useMemo(() => groupDefinitions(visible), [visible]);
  const firstOpen = useMemo(() => {
    const all = groupDefinitions(definitions);
    return (all.find((g) => g.name.toLowerCase().includes('auth')) ?? all[0])?.name;
  }, [definitions]);
  const [toggled, setToggled] = useState<Record<string, boolean>>({});
  const isOpen = (name: string) => toggled[name] ?? name === firstOpen;
  const keysOf = (list: PermissionDefinition[]) => list.map(definitionKey).filter(Boolean);
  const bulkDisabled = !role || bulkRunning || !canManage;

  return (
    <Card>
      <CardHeader>
        <CardTitle>Role Permissions</CardTitle>
        <CardDescription>
          {role ? `Configure permissions for ${role.name}` : 'Select a role to edit its permissions.'}
        </CardDescription>
      </CardHeader>
      <CardContent className="space-y-4">
        {!role ? (
          <p className="text-sm text-muted-foreground">Pick a role from the left to configure permissions.</p>
        ) : (
          <>
            <div className="flex flex-wrap gap-2">
              <Input
                className="max-w-xs"
                placeholder="Search permissions…"
                aria-label="Search permissions"
                value={search}
                onChange={(event) => setSearch(event.target.value)}
              />
              <Button variant="outline" disabled={bulkDisabled} onClick={() => onBulk(keysOf(visible), true)}>
                Select All
              </Button>
              <Button variant="outline" disabled={bulkDisabled} onClick={() => onBulk(keysOf(visible), false)}>
                Clear All
              </Button>
            </div>
            {loadingDefinitions ? (
              <p className="text-sm text-muted-foreground">Loading definitions…</p>
            ) : groups.length === 0 ? (
              <p className="text-sm text-muted-foreground">No permission definitions found.</p>
            ) : (
              groups.map((group) => (
                <section key={group.name} className="rounded-md border border-border">
                  <div className="flex flex-wrap items-center justify-between gap-2 px-3 py-2">
                    <button
                      type="button"
                      className="flex items-center gap-2 font-medium"
                      aria-expanded={isOpen(group.name)}
                      onClick={() => setToggled((t) => ({ ...t, [group.name]: !isOpen(group.name) }))}
                    >
                      {isOpen(group.name) ? (
                        <ChevronDown className="h-4 w-4" aria-hidden="true" />
                      ) : (
                        <ChevronRight className="h-4 w-4" aria-hidden="true" />
                      )}
                      {group.label} ({group.definitions.length})
                    </button>
                    <div className="flex gap-2">
                      <Button
                        size="sm"
                        variant="ghost"
                        disabled={bulkDisabled}
                        onClick={() => onBulk(keysOf(group.definitions), true)}
                      >
                        Select All Section
                      </Button>
                      <Button
                        size="sm"
                        variant="ghost"
                        disabled={bulkDisabled}
                        onClick={() => onBulk(keysOf(group.definitions), false)}
                      >
                        Clear Section
                      </Button>
                    </div>
                  </div>
                  {isOpen(group.name) ? (
                    <table className="w-full text-sm">
                      <TableHead columns={['Permission', 'Description', 'Allow']} cellClassName="px-3 py-2" />
                      <tbody>
                        {group.definitions.map((d) => {
                          const key = definitionKey(d);
                          return (
                            <tr key={key || d.description} className="border-t border-border">
                              <td className="px-3 py-2 font-mono text-xs">{key}</td>
                              <td className="px-3 py-2">{d.description || '-'}</td>
                              <td className="px-3 py-2">
                                <input
                                  type="checkbox"
                                  role="switch"
                                  aria-label={`Allow ${key}`}
                                  checked={allowed.has(key)}
                                  disabled={!canManage || bulkRunning || !key}
                                  onChange={(event) => onToggle(key, event.target.checked)}
                                />
                              </td>
                            </tr>
                          );
                        })}
                      </tbody>
                    </table>
                  ) : null}
                </section>
              ))
            )}
          </>
        )}
      </CardContent>
    </Card>
  );
}
