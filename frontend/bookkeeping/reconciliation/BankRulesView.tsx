// The business's bank rules, in the order they are tried: the first that meets a statement line
// proposes what to do with it; nothing posts until the user confirms.
import { useState } from 'react';
import { ArrowDown, ArrowUp, Plus } from 'lucide-react';
import { useMutation } from '@/core/lib/useMutation';
import { usePortfolioScope } from '@/core/lib/usePortfolioScope';
import { useResource } from '@/core/lib/useResource';
import { Badge, ErrorBanner } from '@/core/ui/Feedback';
import { ConfirmDialog } from '@/core/ui/ConfirmDialog';
import { DataTable, type DataColumn } from '@/core/ui/DataTable';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/core/ui';
import { useAccounts } from '../accounts/useAccounts';
import { bankRulesApi, loadClients, type BankRule } from './api';
import { BankRuleDialog } from './BankRuleDialog';
import { conditionSummary } from './ruleForm';

export default function BankRulesView() {
  const { portfolioId, requireId } = usePortfolioScope();
  const rules = useResource(portfolioId === undefined ? null : () => bankRulesApi.list(portfolioId), [portfolioId], {
    errorMessage: 'Failed to load the bank rules',
  });
  const accounts = useAccounts();
  const clients = useResource(portfolioId === undefined ? null : () => loadClients(portfolioId), [portfolioId]);
  const [editing, setEditing] = useState<BankRule | 'new' | null>(null);
  const [deleting, setDeleting] = useState<BankRule | null>(null);
  const moving = useMutation(
    (rule: BankRule, direction: 'up' | 'down') => bankRulesApi.move(requireId(), rule.id, direction),
    [portfolioId],
    { errorMessage: 'Failed to move the rule' },
  );
  const removal = useMutation((rule: BankRule) => bankRulesApi.remove(requireId(), rule.id), [portfolioId], {
    errorMessage: 'Failed to delete the rule',
  });

  const move = async (rule: BankRule, direction: 'up' | 'down') => {
    const result = await moving.run(rule, direction);
    if (result.ok) rules.setData(() => result.value);
  };
  const accountName = (id: number | null) => {
    const a = (accounts.data ?? []).find((x) => x.id === id);
    return a ? `${a.account_code ?? ''} ${a.account_name ?? ''}`.trim() : `Account ${id ?? ''}`;
  };
  const actionSummary = (rule: BankRule) => {
    if (rule.action === 'allocate')
      return `Allocate to ${accountName(rule.account_id)}${rule.vat_code ? ` (VAT ${rule.vat_code})` : ''}`;
    if (rule.action === 'split')
      return `Split ${rule.splits
        .map((s) => `${accountName(s.account_id)} ${rule.split_mode === 'percent' ? `${s.percent}%` : s.amount}`)
        .join(', ')}`;
    const client = (clients.data ?? []).find((c) => c.id === rule.client_id);
    return `Match to ${client?.name ?? 'client'}'s invoices`;
  };
  const list = rules.data ?? [];
  const columns: DataColumn<BankRule>[] = [
    { header: 'Order', cell: (r) => list.indexOf(r) + 1 },
    {
      header: 'Rule',
      cell: (r) => (
        <span className="font-medium">
          {r.name} {r.is_active ? null : <Badge tone="muted">Off</Badge>}
        </span>
      ),
    },
    { header: 'When', cell: conditionSummary },
    { header: 'Then', cell: actionSummary },
    {
      header: 'Actions',
      cell: (r) => (
        <div className="flex flex-wrap gap-1">
          <Button
            size="sm"
            variant="outline"
            aria-label={`Move ${r.name} up`}
            disabled={moving.pending || list.indexOf(r) === 0}
            onClick={() => void move(r, 'up')}
          >
            <ArrowUp className="h-4 w-4" aria-hidden="true" />
          </Button>
          <Button
            size="sm"
            variant="outline"
            aria-label={`Move ${r.name} down`}
            disabled={moving.pending || list.indexOf(r) === list.length - 1}
            onClick={() => void move(r, 'down')}
          >
            <ArrowDown className="h-4 w-4" aria-hidden="true" />
          </Button>
          <Button size="sm" variant="outline" onClick={() => setEditing(r)}>
            Edit
          </Button>
          <Button size="sm" variant="outline" onClick={() => setDeleting(r)}>
            Delete
          </Button>
        </div>
      ),
    },
  ];

  return (
    <div className="space-y-6 p-6">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-bold">Bank Rules</h1>
          <p className="text-muted-foreground">
            Rules are tried in order; the first one that fits a statement line proposes how to post it. You confirm every
            proposal.
          </p>
        </div>
        <Button onClick={() => setEditing('new')}>
          <Plus className="mr-1 h-4 w-4" aria-hidden="true" /> New rule
        </Button>
      </div>
      <Card>
        <CardHeader>
          <CardTitle>Rules ({list.length})</CardTitle>
          <CardDescription>Move a rule up to have it tried before the others.</CardDescription>
        </CardHeader>
        <CardContent>
          <ErrorBanner message={moving.error} />
          <DataTable
            label="Bank rules"
            columns={columns}
            rows={list}
            rowKey={(r) => r.id}
            loading={rules.loading}
            error={rules.error}
            empty="No bank rules yet."
          />
        </CardContent>
      </Card>
      {editing !== null ? (
        <BankRuleDialog
          rule={editing === 'new' ? null : editing}
          accounts={accounts.data ?? []}
          clients={clients.data ?? []}
          onClose={() => setEditing(null)}
          onSaved={() => {
            setEditing(null);
            rules.reload();
          }}
        />
      ) : null}
      <ConfirmDialog
        open={deleting !== null}
        title="Delete this rule?"
        text={`“${deleting?.name ?? ''}” will no longer propose anything. Lines it already posted stay as they are.`}
        busy={removal.pending}
        error={removal.error}
        onCancel={() => setDeleting(null)}
        onConfirm={() =>
          void (async () => {
            if (!deleting) return;
            const result = await removal.run(deleting);
            if (!result.ok) return;
            setDeleting(null);
            rules.reload();
          })()
        }
      />
    </div>
  );
}
