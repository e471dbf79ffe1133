import { useMemo, useState } from 'react';
import { useNavigate } from 'react-router';
import { Banknote, Building2, Landmark, MoreHorizontal, Package, Receipt, Scale } from 'lucide-react';
import { requireSuccess } from '@/core/api';
import { useAuth } from '@/core/auth/AuthState';
import { formatMoney } from '@/core/lib/money';
import { useMutation } from '@/core/lib/useMutation';
import { Button, Card, CardContent, CardHeader, TableHead } from '@/core/ui';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { FilterBar } from '@/core/ui/FilterBar';
import { Badge, ErrorBanner } from '@/core/ui/Feedback';
import { Menu, MenuContent, MenuItem, MenuTrigger } from '@/core/ui/Menu';
import { ACCOUNT_TYPES, bookFigures, searchAccounts, shownBalance, typeTitle, type LedgerAccount } from './accountRules';
import { AccountCreateDialog, AccountEditDialog } from './AccountDialogs';
import { GenericAccountsDialog } from './GenericAccountsDialog';
import { ledgerApi } from '../api';
import { useAccounts } from './useAccounts';

const ICONS: Record<string, typeof Banknote> = {
  asset: Banknote,
  liability: Landmark,
  equity: Building2,
  revenue: Receipt,
  cost_of_sales: Package,
  expense: Scale,
};

function FigureCard({ title, value, signed = false }: { title: string; value: number; signed?: boolean }) {
  const tone = signed ? (value >= 0 ? 'text-success' : 'text-destructive') : '';
  return (
    <Card data-testid={`ledger-card-${title}`}>
      <CardContent className="pt-6">
        <p className="text-sm text-muted-foreground">{title}</p>
        <p className={`text-2xl font-semibold ${tone}`}>{formatMoney(value)}</p>
      </CardContent>
    </Card>
  );
}

export default function ChartOfAccountsView() {
  const navigate = useNavigate();
  const { currentPortfolio } = useAuth();
  const portfolioId = currentPortfolio?.id;
  const list = useAccounts();
  const accounts = useMemo(() => list.data ?? [], [list.data]);
  const [query, setQuery] = useState('');
  const [tab, setTab] = useState<string>('all');
  const [creating, setCreating] = useState(false);
  const [generic, setGeneric] = useState(false);
  const [editing, setEditing] = useState<LedgerAccount | null>(null);
  const [deleting, setDeleting] = useState<LedgerAccount | null>(null);
  const removal = useMutation(
    async (account: LedgerAccount) =>
      requireSuccess(await ledgerApi.deleteAccount(portfolioId!, account.id), 'Failed to delete account'),
    [portfolioId],
    { errorMessage: 'Failed to delete account' },
  );

  const figures = bookFigures(accounts);
  const found = searchAccounts(accounts, query);
  const shown = tab === 'all' ? found : found.filter((a) => a.account_type === tab);
  const tabs = [{ key: 'all', tab: 'All' }, ...ACCOUNT_TYPES];

  const remove = async () => {
    if (!deleting) return;
    const result = await removal.run(deleting);
    if (!result.ok) return; // the confirmation stays open with the reason
    setDeleting(null);
    list.reload();
  };

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold">Chart of Accounts</h1>
          <p className="text-sm text-muted-foreground">Manage your financial accounts</p>
        </div>
        <div className="flex flex-wrap gap-2">
          <Button variant="outline" onClick={() => setGeneric(true)} disabled={!currentPortfolio}>
            Generic Set
          </Button>
          <Button variant="outline" onClick={() => navigate('/bookkeeping/accounts/wizard')}>
            Wizard
          </Button>
          <Button onClick={() => setCreating(true)} disabled={!currentPortfolio}>
            Add Account
          </Button>
        </div>
      </div>

      <ErrorBanner message={list.error} />

      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
        <FigureCard title="Total Assets" value={figures.assets} />
        <FigureCard title="Total Liabilities" value={figures.liabilities} />
        <FigureCard title="Net Worth" value={figures.netWorth} signed />
        <FigureCard title="Net Income" value={figures.netIncome} signed />
      </div>

      <Card>
        <CardHeader className="space-y-4">
          <FilterBar search={query} onSearch={setQuery} placeholder="Search accounts..." label="Search accounts" />
          <div role="tablist" aria-label="Account types" className="flex flex-wrap gap-2">
            {tabs.map((t) => {
              const count = t.key === 'all' ? accounts.length : accounts.filter((a) => a.account_type === t.key).length;
              return (
                <Button
                  key={t.key}
                  role="tab"
                  aria-selected={tab === t.key}
                  size="sm"
                  variant={tab === t.key ? 'primary' : 'outline'}
                  onClick={() => setTab(t.key)}
                >
                  {t.tab} ({count})
                </Button>
              );
            })}
          </div>
        </CardHeader>
        <CardContent className="overflow-x-auto">
          {list.loading && list.data === undefined ? (
            <p className="text-sm text-muted-foreground">Loading accounts...</p>
          ) : (
            <table className="w-full text-sm">
              <TableHead
                columns={['', 'Account Code', 'Account Name', 'Type', 'Description', 'Current Balance', '']}
                cellClassName="px-3 py-2"
              />
              <tbody>
                {shown.length === 0 ? (
                  <tr>
                    <td colSpan={7} className="px-3 py-6 text-center text-muted-foreground">
                      {query.trim() ? 'No accounts found matching your search.' : 'No accounts in this category.'}
                    </td>
                  </tr>
                ) : (
                  shown.map((account) => {
                    const Icon = ICONS[String(account.account_type)] ?? Scale;
                    return (
                      <tr key={account.id} className="border-b border-border last:border-0">
                        <td className="px-3 py-2">
                          <Icon className="h-4 w-4 text-muted-foreground" aria-hidden="true" />
                        </td>
                        <td className="px-3 py-2 font-mono">{account.account_code}</td>
                        <td className="px-3 py-2 font-medium">
                          {account.account_name}
                          {account.is_active === false ? (
                            <Badge className="ml-2" tone="neutral">
                              Inactive
                            </Badge>
                          ) : null}
                        </td>
                        <td className="px-3 py-2">{typeTitle(account.account_type)}</td>
                        <td className="px-3 py-2 text-muted-foreground">{account.description || 'No description'}</td>
                        <td className="px-3 py-2">{formatMoney(shownBalance(account))}</td>
                        <td className="px-3 py-2">
                          <Menu>
                            <MenuTrigger asChild>
                              <Button size="icon" variant="ghost" aria-label={`Actions for ${account.account_name}`}>
                                <MoreHorizontal className="h-4 w-4" aria-hidden="true" />
                              </Button>
                            </MenuTrigger>
                            <MenuContent>
                              <MenuItem onSelect={() => setEditing(account)}>Edit Account</MenuItem>
                              <MenuItem onSelect={() => navigate(`/bookkeeping/accounts/${account.id}/transactions`)}>
                                View Transactions
                              </MenuItem>
                              <MenuItem
                                className="text-destructive"
                                onSelect={() => {
                                  removal.reset();
                                  setDeleting(account);
                                }}
                              >
                                Delete Account
                              </MenuItem>
                            </MenuContent>
                          </Menu>
                        </td>
                      </tr>
                    );
                  })
                )}
              </tbody>
            </table>
          )}
        </CardContent>
      </Card>

      <AccountCreateDialog open={creating} onOpenChange={setCreating} onCreated={list.reload} />
      <AccountEditDialog account={editing} onClose={() => setEditing(null)} onSaved={list.reload} />
      <GenericAccountsDialog open={generic} onOpenChange={setGeneric} accounts={accounts} onCreated={list.reload} />
      <ConfirmDialog
        open={deleting !== null}
        title="Delete Account"
        text={`Are you sure you want to delete account "${deleting?.account_name ?? ''}" (${deleting?.account_code ?? ''})? This action cannot be undone.`}
        busy={removal.pending}
        error={removal.error}
        onCancel={() => setDeleting(null)}
        onConfirm={() => void remove()}
      />
    </div>
  );
}
