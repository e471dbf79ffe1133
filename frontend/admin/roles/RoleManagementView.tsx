import { useEffect, useMemo, useState } from 'react';
import { RefreshCw, Trash2 } from 'lucide-react';
import { errorMessage, isSuccess } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Field, Input, TabStrip } from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { ErrorBanner, SuccessBanner } from '@/core/ui/Feedback';
import { rolesApi } from './api';
import { AssignRoleCard } from './AssignRoleCard';
import { RolePermissionsCard } from './RolePermissionsCard';
import {
  allowedRoleKeys,
  createdRoleId,
  definitionKey,
  readDefinitions,
  readRoles,
  readUsers,
  type Role,
  withKeys,
} from './permissionRules';
import { usePermission } from '@/core/permissions/PermissionState';

async function succeed(action: () => Promise<unknown>, refusal: string): Promise<unknown> {
  let reply: unknown;
  try {
    reply = await action();
  } catch (error) {
    throw new Error(errorMessage(error, refusal));
  }
  if (!isSuccess(reply)) throw new Error(refusal);
  return reply;
}

export default function RoleManagementView() {
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const has = portfolioId !== undefined;
  const roles = useResource(has ? async () => readRoles(await rolesApi.getRoles(portfolioId)) : null, [portfolioId], {
    errorMessage: 'Failed to load roles',
  });
  const definitions = useResource(
    has ? async () => readDefinitions(await rolesApi.getPermissionDefinitions(portfolioId)) : null,
    [portfolioId],
    {
      errorMessage: 'Failed to load permission definitions',
    },
  );
  const users = useResource(has ? async () => readUsers(await rolesApi.getPortfolioUsers(portfolioId)) : null, [portfolioId], {
    errorMessage: 'Failed to load users',
  });
  const manage = usePermission('Role.manage');
  const canManage = manage.allowed;

  const [tab, setTab] = useState<'roles' | 'assign'>('roles');
  const [selectedId, setSelectedId] = useState<string | undefined>();
  const [allowed, setAllowed] = useState<Set<string>>(new Set());
  const [error, setError] = useState<string | null>(null);
  const [success, setSuccess] = useState<string | null>(null);
  const [form, setForm] = useState({ name: '', description: '', is_default: false });
  const [template, setTemplate] = useState('');
  const templates = useResource(() => (portfolioId ? rolesApi.templates(portfolioId) : Promise.resolve([])), [portfolioId]);
  const [creating, setCreating] = useState(false);
  const [bulkRunning, setBulkRunning] = useState(false);
  const [deleting, setDeleting] = useState<Role | null>(null);
  const [deleteBusy, setDeleteBusy] = useState(false);

  const roleList = useMemo(() => roles.data ?? [], [roles.data]);
  const userList = useMemo(() => users.data ?? [], [users.data]);
  const selected = roleList.find((r) => String(r.id) === selectedId);

  useEffect(() => {
    if (!selectedId && roleList.length > 0) setSelectedId(String(roleList[0].id));
  }, [roleList, selectedId]);

  // The selected role's allowed keys (a failed load leaves the switches off).
  useEffect(() => {
    if (!has || !selectedId) return;
    let current = true;
    setAllowed(new Set());
    rolesApi
      .getRolePermissions(portfolioId, selectedId)
      .then((reply) => current && setAllowed(new Set(allowedRoleKeys(reply))))
      .catch((caught: unknown) => console.error('Failed to load role permissions', caught));
    return () => {
      current = false;
    };
  }, [has, portfolioId, selectedId]);

  const act = async (run: () => Promise<void>) => {
    setError(null);
    setSuccess(null);
    try {
      await run();
    } catch (caught) {
      setError(caught instanceof Error ? caught.message : String(caught));
    }
  };

  const create = () =>
    act(async () => {
      setCreating(true);
      try {
        if (template) {
          const id = await rolesApi.createFromTemplate(portfolioId!, template, form.name.trim());
          setForm({ name: '', description: '', is_default: false });
          setTemplate('');
          setSuccess('Role created');
          roles.reload();
          if (id) setSelectedId(id);
          return;
        }
        const before = roleList;
        const reply = await succeed(() => rolesApi.createRole(portfolioId!, form), 'Failed to create role');
        const id =
          createdRoleId(reply) ?? before.find((r) => r.name.toLowerCase() === form.name.trim().toLowerCase())?.id?.toString();
        setForm({ name: '', description: '', is_default: false });
        setSuccess('Role created');
        // New roles start with the sign-in permissions.
        const authKeys = (definitions.data ?? [])
          .filter(
            (d) => (d.controller ?? '').toLowerCase().includes('auth') || definitionKey(d).toLowerCase().startsWith('auth.'),
          )
          .map(definitionKey);
        if (id) for (const key of authKeys) await rolesApi.setRolePermission(portfolioId!, id, key, true).catch(() => undefined);
        roles.reload();
        if (id) setSelectedId(id);
      } finally {
        setCreating(false);
      }
    });

  const remove = () =>
    act(async () => {
      if (!deleting) return;
      setDeleteBusy(true);
      try {
        await succeed(() => rolesApi.deleteRole(portfolioId!, deleting.id), 'Failed to delete role');
        roles.setData((list) => list?.filter((r) => r.id !== deleting.id));
        if (String(deleting.id) === selectedId) setSelectedId(undefined);
        setSuccess('Role deleted');
      } finally {
        setDeleteBusy(false);
        setDeleting(null);
      }
    });

  const toggle = (key: string, value: boolean) =>
    act(async () => {
      if (!selectedId) return;
      await succeed(() => rolesApi.setRolePermission(portfolioId!, selectedId, key, value), 'Failed to update role permission');
      setAllowed((set) => {
        const next = new Set(set);
        if (value) next.add(key);
        else next.delete(key);
        return next;
      });
    });

  const bulk = (keys: string[], value: boolean) =>
    act(async () => {
      if (!selectedId) return;
      setBulkRunning(true);
      try {
        if (keys.length === 0) return;
        await succeed(
          () => rolesApi.setRolePermissions(portfolioId!, selectedId, keys, value),
          'Failed to update role permissions',
        );
        setAllowed((set) => withKeys(set, keys, value));
      } finally {
        setBulkRunning(false);
      }
    });

  const assign = (userId: string, roleId: string) =>
    act(async () => {
      await succeed(() => rolesApi.assignUserRole(portfolioId!, userId, roleId), 'Failed to assign role');
      setSuccess('Role assigned to user');
    });
  const clear = (userId: string) =>
    act(async () => {
      await succeed(() => rolesApi.clearUserRole(portfolioId!, userId), 'Failed to clear role');
      setSuccess('Role cleared for user');
    });

  return (
    <div className="space-y-6">
      <div>
        <h1 className="text-2xl font-semibold">User Roles</h1>
        <p className="text-sm text-muted-foreground">Create roles, configure permissions, and assign roles to users.</p>
      </div>
      <ErrorBanner message={error ?? roles.error ?? definitions.error ?? users.error} />
      <SuccessBanner message={success} />
      <TabStrip
        tabs={[
          { key: 'roles', label: 'Roles' },
          { key: 'assign', label: 'Assign' },
        ]}
        value={tab}
        onChange={setTab}
      />

      {tab === 'roles' ? (
        <div className="grid gap-6 lg:grid-cols-[22rem_1fr]">
          <div className="space-y-6">
            <Card>
              <CardHeader className="flex-row items-start justify-between space-y-0">
                <div>
                  <CardTitle>Roles</CardTitle>
                  <CardDescription>Manage existing roles.</CardDescription>
                </div>
                <Button variant="outline" size="sm" onClick={roles.reload}>
                  <RefreshCw className="h-4 w-4" aria-hidden="true" /> Refresh
                </Button>
              </CardHeader>
              <CardContent>
                {roleList.length === 0 && !roles.loading ? (
                  <p className="text-sm text-muted-foreground">No roles yet.</p>
                ) : (
                  <ul className="space-y-2">
                    {roleList.map((role) => (
                      <li
                        key={role.id}
                        className={`flex items-start justify-between gap-2 rounded-md border p-2 ${String(role.id) === selectedId ? 'border-primary' : 'border-border'}`}
                      >
                        <div className="text-sm">
                          <span className="font-medium">{role.name}</span>
                          {role.is_default ? <span className="ml-2 rounded bg-muted px-1.5 py-0.5 text-xs">Default</span> : null}
                          {role.description ? <p className="text-muted-foreground">{role.description}</p> : null}
                        </div>
                        <div className="flex gap-1">
                          <Button size="sm" variant="outline" onClick={() => setSelectedId(String(role.id))}>
                            Select
                          </Button>
                          <Button
                            size="icon"
                            variant="ghost"
                            aria-label={`Delete role ${role.name}`}
                            title="Delete role"
                            disabled={!canManage || Boolean(role.is_system)}
                            onClick={() => setDeleting(role)}
                          >
                            <Trash2 className="h-4 w-4" aria-hidden="true" />
                          </Button>
                        </div>
                      </li>
                    ))}
                  </ul>
                )}
              </CardContent>
            </Card>
            <Card>
              <CardHeader>
                <CardTitle>New Role</CardTitle>
              </CardHeader>
              <CardContent>
                <form
                  className="space-y-3"
                  onSubmit={(event) => {
                    event.preventDefault();
                    void create();
                  }}
                >
                  <Field label="Name" htmlFor="role-name">
                    <Input
                      id="role-name"
                      required
                      placeholder="Manager"
                      value={form.name}
                      onChange={(e) => setForm({ ...form, name: e.target.value })}
                    />
                  </Field>
                  <Field label="Start from" htmlFor="role-template">
                    <select
                      id="role-template"
                      className="h-10 w-full rounded-md border border-border bg-background px-3 text-sm"
                      value={template}
                      onChange={(e) => setTemplate(e.target.value)}
                    >
                      <option value="">Nothing: grant each permission yourself</option>
                      {(templates.data ?? []).map((t) => (
                        <option key={t.key} value={t.key}>
                          {t.name}: {t.description}
                        </option>
                      ))}
                    </select>
                  </Field>
                  <Field label="Description" htmlFor="role-description">
                    <Input
                      id="role-description"
                      placeholder="Optional description"
                      value={form.description}
                      onChange={(e) => setForm({ ...form, description: e.target.value })}
                    />
                  </Field>
                  <label className="flex items-center gap-2 text-sm">
                    <input
                      type="checkbox"
                      role="switch"
                      checked={form.is_default}
                      onChange={(e) => setForm({ ...form, is_default: e.target.checked })}
                    />
                    Default role
                  </label>
                  <Button type="submit" title={manage.reason || undefined} disabled={!canManage || creating || !form.name.trim()}>
                    Create Role
                  </Button>
                  {manage.reason ? <p className="text-sm text-muted-foreground">{manage.reason}</p> : null}
                </form>
              </CardContent>
            </Card>
          </div>
          <RolePermissionsCard
            role={selected}
            allowed={allowed}
            definitions={definitions.data ?? []}
            loadingDefinitions={definitions.loading}
            canManage={canManage && !(selected?.is_system && selected.base_role === 'owner')}
            bulkRunning={bulkRunning}
            onToggle={(key, value) => void toggle(key, value)}
            onBulk={(keys, value) => void bulk(keys, value)}
          />
        </div>
      ) : (
        <AssignRoleCard
          users={userList}
          roles={roleList}
          usersLoading={users.loading}
          rolesLoading={roles.loading}
          canManage={canManage}
          onAssign={(userId, roleId) => void assign(userId, roleId)}
          onClear={(userId) => void clear(userId)}
        />
      )}

      <ConfirmDialog
        open={deleting !== null}
        title="Delete role?"
        text={`"${deleting?.name ?? ''}" will be deleted. Members holding it move to the default role.`}
        busy={deleteBusy}
        onCancel={() => setDeleting(null)}
        onConfirm={() => void remove()}
      />
    </div>
  );
}
