import { useEffect, useMemo, useState } from 'react';
import { useSearchParams } from 'react-router';
import { RefreshCw } from 'lucide-react';
import { errorMessage } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { readLocal, writeLocal } from '@/core/auth/storage';
import { toast } from '@/core/lib/toast';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, Field, Input, TableHead, TabStrip } from '@/core/ui';
import { ErrorBanner } from '@/core/ui/Feedback';
import { Select } from '@/core/ui/Select';
import { rolesApi } from './api';
import {
  definitionKey,
  groupDefinitions,
  positiveId,
  readDefinitions,
  readEffectiveKeys,
  readUsers,
  userDisplayName,
} from './permissionRules';
import { usePermission } from '@/core/permissions/PermissionState';

const USER_KEY = 'permissions.selectedUserId';
const TAB_KEY = 'permissions.activeTab';
const NO_ACCESS = 'insufficient permissions';

/** A load failure; a permission refusal also switches the view to its notice. */
function loadFailure(error: unknown, fallback: string, toastText: string): Error {
  const text = errorMessage(error, fallback);
  if (
    String(error instanceof Error ? error.message : error)
      .toLowerCase()
      .includes(NO_ACCESS)
  ) {
    toast({ title: 'Insufficient permissions', description: toastText, variant: 'destructive' });
    return Object.assign(new Error(text), { noAccess: true });
  }
  return new Error(text);
}

export default function PermissionManagementView() {
  const { currentPortfolio, user } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const has = portfolioId !== undefined;
  const [params, setParams] = useSearchParams();
  const [selectedUser, setSelectedUser] = useState(positiveId(params.get('user')) ?? positiveId(readLocal(USER_KEY)));
  const [tab, setTab] = useState(params.get('tab') ?? readLocal(TAB_KEY) ?? '');
  const [error, setError] = useState<string | null>(null);
  const [pendingKeys, setPendingKeys] = useState<Set<string>>(new Set());
  const [noAccess, setNoAccess] = useState(false);

  const definitions = useResource(
    has
      ? async () => {
          try {
            return readDefinitions(await rolesApi.getPermissionDefinitions(portfolioId));
          } catch (caught) {
            const failure = loadFailure(
              caught,
              'Failed to load permission definitions',
              "You don't have access to view permission definitions for this portfolio.",
            );
            if ('noAccess' in failure) setNoAccess(true);
            throw failure;
          }
        }
      : null,
    [portfolioId],
  );
  const users = useResource(has ? async () => readUsers(await rolesApi.getPortfolioUsers(portfolioId)) : null, [portfolioId], {
    errorMessage: 'Failed to load users',
  });
  const canManage = usePermission('Permission.manage').allowed;
  const effective = useResource(
    has && selectedUser
      ? async () => {
          try {
            return new Set(readEffectiveKeys(await rolesApi.getEffectivePermissions(portfolioId, selectedUser)));
          } catch (caught) {
            throw loadFailure(
              caught,
              'Failed to load effective permissions',
              "You don't have access to view effective permissions for this user.",
            );
          }
        }
      : null,
    [portfolioId, selectedUser],
  );

  const userList = useMemo(() => users.data ?? [], [users.data]);
  const groups = useMemo(() => groupDefinitions(definitions.data ?? []), [definitions.data]);

  // The remembered user when listed, else the signed-in user, else the first. The update reads the
  // current choice, so a pick made before this effect runs is kept rather than overwritten.
  useEffect(() => {
    if (userList.length === 0) return;
    const listed = (id?: string) => (id && userList.some((u) => String(u.id) === id) ? id : undefined);
    setSelectedUser(
      (current) => listed(current) ?? listed(user?.id === undefined ? undefined : String(user.id)) ?? String(userList[0].id),
    );
  }, [userList, user]);
  useEffect(() => {
    if (groups.length > 0 && !groups.some((g) => g.name === tab)) setTab(groups[0].name);
  }, [groups, tab]);
  // Both choices live in storage and in the address.
  useEffect(() => {
    if (selectedUser) writeLocal(USER_KEY, selectedUser);
    if (tab) writeLocal(TAB_KEY, tab);
    const next = new URLSearchParams(params);
    if (selectedUser) next.set('user', selectedUser);
    if (tab) next.set('tab', tab);
    if (next.toString() !== params.toString()) setParams(next, { replace: true });
  }, [selectedUser, tab, params, setParams]);

  const withKey = async (key: string, run: () => Promise<void>, failure: string) => {
    setError(null);
    setPendingKeys((set) => new Set(set).add(key));
    try {
      await run();
    } catch (caught) {
      setError(errorMessage(caught, failure));
    } finally {
      setPendingKeys((set) => {
        const next = new Set(set);
        next.delete(key);
        return next;
      });
    }
  };

  const toggleUser = (key: string, value: boolean) =>
    withKey(
      key,
      async () => {
        await rolesApi.grantUserPermission(portfolioId!, selectedUser!, key, value);
        effective.setData((set) => {
          const next = new Set(set);
          if (value) next.add(key);
          else next.delete(key);
          return next;
        });
      },
      'Failed to update user permission',
    );
  const setDefault = (key: string, value: boolean) =>
    withKey(
      key,
      async () => void (await rolesApi.grantPermission(portfolioId!, key, value)),
      'Failed to update default permission',
    );
  const grantAll = async () => {
    setError(null);
    try {
      await rolesApi.grantAllPermissions(portfolioId!);
    } catch (caught) {
      setError(errorMessage(caught, 'Failed to grant all permissions'));
    }
  };

  const selected = userList.find((u) => String(u.id) === selectedUser);
  const group = groups.find((g) => g.name === tab);
  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h1 className="text-2xl font-semibold">Permissions</h1>
        {!canManage ? <span className="rounded-full bg-muted px-3 py-1 text-xs">View only (owner required)</span> : null}
      </div>
      {noAccess ? (
        <p className="rounded-md border border-border p-4 text-sm">
          You do not have permission to view or manage permissions for this portfolio.
        </p>
      ) : (
        <>
          <ErrorBanner message={error ?? definitions.error ?? users.error ?? effective.error} />
          <Card>
            <CardContent className="grid gap-4 pt-6 md:grid-cols-[1fr_1fr_auto] md:items-end">
              <Field label="User" htmlFor="permissions-user">
                <Select id="permissions-user" value={selectedUser ?? ''} onChange={(e) => setSelectedUser(e.target.value)}>
                  <option value="" disabled>
                    {users.loading ? 'Loading users…' : 'Select a user'}
                  </option>
                  {userList.map((u) => (
                    <option key={u.id} value={String(u.id)}>
                      {userDisplayName(u)}
                    </option>
                  ))}
                </Select>
              </Field>
              <Field label="Email" htmlFor="permissions-email">
                <Input id="permissions-email" readOnly value={selected?.email ?? ''} />
              </Field>
              <div className="flex gap-2">
                <Button variant="outline" onClick={effective.reload}>
                  <RefreshCw className="h-4 w-4" aria-hidden="true" /> Refresh
                </Button>
                <Button disabled={!canManage} onClick={() => void grantAll()}>
                  Grant All
                </Button>
              </div>
            </CardContent>
          </Card>
          <TabStrip
            tabs={groups.map((g) => ({ key: g.name, label: `${g.label} (${g.definitions.length})` }))}
            value={tab}
            onChange={setTab}
          />
          <Card>
            <CardContent className="overflow-x-auto pt-6">
              {definitions.loading ? (
                <p className="text-sm text-muted-foreground">Loading definitions…</p>
              ) : !group || group.definitions.length === 0 ? (
                <p className="text-sm text-muted-foreground">No permissions in this category.</p>
              ) : (
                <table className="w-full text-sm">
                  <TableHead columns={['Permission', 'Description', 'Effective', 'Actions']} cellClassName="px-3 py-2" />
                  <tbody>
                    {group.definitions.map((d) => {
                      const key = definitionKey(d);
                      const isAllowed = effective.data?.has(key) ?? false;
                      const busy = !canManage || pendingKeys.has(key);
                      return (
                        <tr key={key} className="border-b border-border last:border-0" data-testid={`permission-${key}`}>
                          <td className="px-3 py-2 font-mono text-xs">{key}</td>
                          <td className="px-3 py-2">{d.description || '-'}</td>
                          <td className="px-3 py-2">{isAllowed ? 'Allowed' : 'Not Allowed'}</td>
                          <td className="px-3 py-2">
                            <div className="flex flex-wrap items-center gap-2">
                              <input
                                type="checkbox"
                                role="switch"
                                aria-label={`${key} for ${selected ? userDisplayName(selected) : 'user'}`}
                                checked={isAllowed}
                                disabled={busy || !selectedUser || effective.loading}
                                onChange={(e) => void toggleUser(key, e.target.checked)}
                              />
                              <Button size="sm" variant="outline" disabled={busy} onClick={() => void setDefault(key, true)}>
                                Allow by default
                              </Button>
                              <Button size="sm" variant="outline" disabled={busy} onClick={() => void setDefault(key, false)}>
                                Revoke default
                              </Button>
                            </div>
                          </td>
                        </tr>
                      );
                    })}
                  </tbody>
                </table>
              )}
            </CardContent>
          </Card>
        </>
      )}
    </div>
  );
}
