/**
 * The route table, in matching order. Every view is its own lazy chunk. Views still to be written
 * are `notYetAvailable(...)` placeholders; replace one with, for example,
 * `const ClientListView = lazy(() => import('@/sales/clients/ClientListView'));`
 */
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import { notYetAvailable } from './notYetAvailable';

type View = LazyExoticComponent<ComponentType>;
export interface AppRoute {
  path: string;
  view: View;
  access: 'signed-in' | 'public';
}

// Sales and billing
const DashboardView = lazy(() => import('@/sales/dashboard/DashboardView'));
const ClientListView = lazy(() => import('@/sales/clients/ClientListView'));
const ClientDetailsView = lazy(() => import('@/sales/clients/ClientDetailsView'));
const ServiceCatalogueView = lazy(() => import('@/sales/catalogue/ServiceCatalogueView'));
const BillingView = lazy(() => import('@/sales/invoices/BillingView'));
const TaxRatesView = lazy(() => import('@/sales/tax/TaxRatesView'));
const InvoiceCreateView = lazy(() => import('@/sales/invoices/InvoiceCreateView'));
const QuoteListView = lazy(() => import('@/sales/quotes/QuoteListView'));
const QuoteCreateView = lazy(() => import('@/sales/quotes/QuoteCreateView'));
const QuoteEditView = lazy(() => import('@/sales/quotes/QuoteEditView'));
const InvoiceDetailsView = lazy(() => import('@/sales/invoices/InvoiceDetailsView'));
const CreditNoteListView = lazy(() => import('@/sales/creditNotes/CreditNoteListView'));
const CreditNoteDetailsView = lazy(() => import('@/sales/creditNotes/CreditNoteDetailsView'));
const InvoicePaymentView = lazy(() => import('@/sales/payments/InvoicePaymentView'));
const PublicInvoicePaymentView = lazy(() => import('@/sales/payments/PublicInvoicePaymentView'));
const PaymentCompleteView = lazy(() => import('@/sales/payments/PaymentCompleteView'));
const PaymentCancelledView = lazy(() => import('@/sales/payments/PaymentCancelledView'));
const RevenueReportView = lazy(() => import('@/sales/reports/RevenueReportView'));
const InvoicesReportView = lazy(() => import('@/sales/reports/InvoicesReportView'));
const ClientsReportView = lazy(() => import('@/sales/reports/ClientsReportView'));
const ServicesReportView = lazy(() => import('@/sales/reports/ServicesReportView'));
const TaxReportView = lazy(() => import('@/sales/reports/TaxReportView'));
const AgedDebtorsReportView = lazy(() => import('@/sales/reports/AgedDebtorsReportView'));
const RecurringInvoicesView = lazy(() => import('@/sales/recurring/RecurringInvoicesView'));
const ReminderSettingsView = lazy(() => import('@/sales/reminders/ReminderSettingsView'));
const PaymentGatewaySettingsView = lazy(() => import('@/sales/payments/PaymentGatewaySettingsView'));
const QuoteResponseView = lazy(() => import('@/sales/quotes/QuoteResponseView'));
// Bookkeeping
const BookkeepingOverviewView = lazy(() => import('@/bookkeeping/BookkeepingOverviewView'));
const ChartOfAccountsView = lazy(() => import('@/bookkeeping/accounts/ChartOfAccountsView'));
const AccountsWizardView = lazy(() => import('@/bookkeeping/accounts/AccountsWizardView'));
const TransactionListView = lazy(() => import('@/bookkeeping/transactions/TransactionListView'));
const TransactionBatchView = lazy(() => import('@/bookkeeping/transactions/TransactionBatchView'));
const AllocatedTransactionsView = lazy(() => import('@/bookkeeping/transactions/AllocatedTransactionsView'));
const UnallocatedTransactionsView = lazy(() => import('@/bookkeeping/transactions/UnallocatedTransactionsView'));
const BalanceSheetView = lazy(() => import('@/bookkeeping/statements/BalanceSheetView'));
const ProfitLossView = lazy(() => import('@/bookkeeping/statements/ProfitLossView'));
const TrialBalanceView = lazy(() => import('@/bookkeeping/statements/TrialBalanceView'));
const BankIntegrationsView = lazy(() => import('@/bookkeeping/bank/BankIntegrationsView'));
const BankRulesView = lazy(() => import('@/bookkeeping/reconciliation/BankRulesView'));
const BankMatchingView = lazy(() => import('@/bookkeeping/reconciliation/BankMatchingView'));
const BankReconciliationView = lazy(() => import('@/bookkeeping/reconciliation/BankReconciliationView'));
const BankAccountsView = lazy(() => import('@/bookkeeping/bank/BankAccountsView'));
const BankImportView = lazy(() => import('@/bookkeeping/bank/BankImportView'));
const BankAccountLinesView = lazy(() => import('@/bookkeeping/bank/BankAccountLinesView'));
const TransactionDetailsView = lazy(() => import('@/bookkeeping/transactions/TransactionDetailsView'));
const JournalEntryView = lazy(() => import('@/bookkeeping/transactions/JournalEntryView'));
const OpeningBalancesView = lazy(() => import('@/bookkeeping/transactions/OpeningBalancesView'));
const AccountTransactionsView = lazy(() => import('@/bookkeeping/accounts/AccountTransactionsView'));
const PostingSettingsView = lazy(() => import('@/bookkeeping/postings/PostingSettingsView'));
const AuditTrailView = lazy(() => import('@/bookkeeping/postings/AuditTrailView'));
const VatView = lazy(() => import('@/bookkeeping/vat/VatView'));
const VatReturnView = lazy(() => import('@/bookkeeping/vat/VatReturnView'));
// Payroll
const EmployeeListView = lazy(() => import('@/payroll/employees/EmployeeListView'));
const EmployeeCreateView = lazy(() => import('@/payroll/employees/EmployeeCreateView'));
const EmployeeDetailsView = lazy(() => import('@/payroll/employees/EmployeeDetailsView'));
const EmployeePayslipsView = lazy(() => import('@/payroll/payslips/EmployeePayslipsView'));
const PayslipView = lazy(() => import('@/payroll/payslips/PayslipView'));
const PayslipDetailsView = lazy(() => import('@/payroll/payslips/PayslipDetailsView'));
const PayrollRunListView = lazy(() => import('@/payroll/runs/PayrollRunListView'));
const PayrollRunCreateView = lazy(() => import('@/payroll/runs/PayrollRunCreateView'));
const TaxReturnsView = lazy(() => import('@/payroll/taxReturns/TaxReturnsView'));
const Emp201DetailView = lazy(() => import('@/payroll/taxReturns/Emp201DetailView'));
const Emp501View = lazy(() => import('@/payroll/taxReturns/Emp501View'));
const PayslipListView = lazy(() => import('@/payroll/payslips/PayslipListView'));
const PayslipProcessingView = lazy(() => import('@/payroll/payslips/PayslipProcessingView'));
const DeductionTypesView = lazy(() => import('@/payroll/setup/DeductionTypesView'));
const AllowanceTypesView = lazy(() => import('@/payroll/setup/AllowanceTypesView'));
const LeaveTypesView = lazy(() => import('@/payroll/leave/LeaveTypesView'));
const EmployerContributionTypesView = lazy(() => import('@/payroll/setup/EmployerContributionTypesView'));
const PayrollSettingsView = lazy(() => import('@/payroll/returns/PayrollSettingsView'));
const CertificatesView = lazy(() => import('@/payroll/returns/CertificatesView'));
const UifDeclarationView = lazy(() => import('@/payroll/returns/UifDeclarationView'));
// HR documents
const DocumentTemplatesView = lazy(() => import('@/hr/templates/DocumentTemplatesView'));
const HrDocumentationView = lazy(() => import('@/hr/documentation/HrDocumentationView'));
const PolicyAcknowledgementView = lazy(() => import('@/hr/acknowledgement/PolicyAcknowledgementView'));
const ContractListView = lazy(() => import('@/hr/contracts/ContractListView'));
const ContractSigningView = lazy(() => import('@/hr/signing/ContractSigningView'));
// Work management
const ProjectListView = lazy(() => import('@/work/projects/ProjectListView'));
const ProjectDetailsView = lazy(() => import('@/work/projects/ProjectDetailsView'));
const TaskBoardView = lazy(() => import('@/work/tasks/TaskBoardView'));
const TimesheetView = lazy(() => import('@/work/time/TimesheetView'));
// Portfolio administration
const PortfolioListView = lazy(() => import('@/admin/portfolios/PortfolioListView'));
const PortfolioDetailsView = lazy(() => import('@/admin/portfolios/PortfolioDetailsView'));
const NotificationsView = lazy(() => import('@/admin/notifications/NotificationsView'));
const ProfileView = lazy(() => import('@/admin/profile/ProfileView'));
const UserManagementView = lazy(() => import('@/admin/members/UserManagementView'));
const AuditLogView = lazy(() => import('@/admin/audit/AuditLogView'));
const RoleManagementView = lazy(() => import('@/admin/roles/RoleManagementView'));
const PermissionManagementView = lazy(() => import('@/admin/roles/PermissionManagementView'));
const AcceptInviteView = lazy(() => import('@/admin/members/AcceptInviteView'));
// Peripheral services
const HostingView = notYetAvailable('Hosting');
const TermsView = lazy(() => import('@/peripheral/legal/TermsView'));
const PrivacyView = lazy(() => import('@/peripheral/legal/PrivacyView'));
const PublicOfficeFormView = notYetAvailable('Form');
const AffiliateView = lazy(() => import('@/peripheral/affiliates/AffiliateView'));
const AdminDashboardView = notYetAvailable('Admin');
// Client core
const LoginView = lazy(() => import('@/core/auth/LoginView'));
const SignupView = lazy(() => import('@/core/auth/SignupView'));
const ForgotPasswordView = lazy(() => import('@/core/auth/ForgotPasswordView'));
const ResetPasswordView = lazy(() => import('@/core/auth/ResetPasswordView'));
const VerifyEmailView = lazy(() => import('@/core/auth/VerifyEmailView'));
const NotFoundView = lazy(() => import('./NotFoundView'));

const signedIn = (path: string, view: View): AppRoute => ({ path, view, access: 'signed-in' });
const open = (path: string, view: View): AppRoute => ({ path, view, access: 'public' });

export const ROUTES: AppRoute[] = [
  signedIn('/', DashboardView),
  signedIn('/dashboard', DashboardView),
  signedIn('/portfolios', PortfolioListView),
  signedIn('/portfolios/:portfolioId', PortfolioDetailsView),
  signedIn('/projects', ProjectListView),
  signedIn('/project/:projectId', ProjectDetailsView),
  signedIn('/tasks', TaskBoardView),
  signedIn('/timesheets', TimesheetView),
  signedIn('/clients', ClientListView),
  signedIn('/clients/:clientId', ClientDetailsView),
  open('/debug/clients/:clientId', ClientDetailsView),
  signedIn('/services', ServiceCatalogueView),
  signedIn('/billing', BillingView),
  signedIn('/billing/tax', TaxRatesView),
  signedIn('/billing/recurring', RecurringInvoicesView),
  signedIn('/billing/reminders', ReminderSettingsView),
  signedIn('/billing/credit-notes', CreditNoteListView),
  signedIn('/billing/credit-notes/:creditNoteId', CreditNoteDetailsView),
  signedIn('/create-invoice', InvoiceCreateView),
  signedIn('/quotes', QuoteListView),
  signedIn('/create-quote', QuoteCreateView),
  signedIn('/quote/:quoteId', QuoteEditView),
  signedIn('/invoice/:invoiceId', InvoiceDetailsView),
  signedIn('/invoice/:invoiceId/pay/:gatewayType', InvoicePaymentView),
  open('/public/invoice/:token/pay', PublicInvoicePaymentView),
  open('/public/payment/complete', PaymentCompleteView),
  open('/public/payment/cancelled', PaymentCancelledView),
  signedIn('/bookkeeping', BookkeepingOverviewView),
  signedIn('/bookkeeping/accounts', ChartOfAccountsView),
  signedIn('/bookkeeping/accounts/wizard', AccountsWizardView),
  signedIn('/bookkeeping/accounts/:accountId/transactions', AccountTransactionsView),
  signedIn('/bookkeeping/transactions', TransactionListView),
  signedIn('/bookkeeping/transactions/batch', TransactionBatchView),
  signedIn('/bookkeeping/transactions/allocated', AllocatedTransactionsView),
  signedIn('/bookkeeping/transactions/unallocated', UnallocatedTransactionsView),
  signedIn('/bookkeeping/transactions/:transactionId', TransactionDetailsView),
  signedIn('/bookkeeping/journal', JournalEntryView),
  signedIn('/bookkeeping/opening-balances', OpeningBalancesView),
  signedIn('/bookkeeping/balance-sheet', BalanceSheetView),
  signedIn('/bookkeeping/profit-loss', ProfitLossView),
  signedIn('/bookkeeping/trial-balance', TrialBalanceView),
  signedIn('/bookkeeping/posting-settings', PostingSettingsView),
  signedIn('/bookkeeping/vat', VatView),
  signedIn('/bookkeeping/vat/returns/:periodEnd', VatReturnView),
  signedIn('/bookkeeping/audit-trail', AuditTrailView),
  signedIn('/bookkeeping/banking', BankIntegrationsView),
  signedIn('/bookkeeping/banking/rules', BankRulesView),
  signedIn('/bookkeeping/banking/matching', BankMatchingView),
  signedIn('/bookkeeping/banking/reconcile', BankReconciliationView),
  signedIn('/bookkeeping/bank-accounts', BankAccountsView),
  signedIn('/bookkeeping/bank-accounts/import', BankImportView),
  signedIn('/bookkeeping/bank-accounts/:bankAccountId', BankAccountLinesView),
  signedIn('/hosting', HostingView),
  signedIn('/reports/revenue', RevenueReportView),
  signedIn('/reports/invoices', InvoicesReportView),
  signedIn('/reports/clients', ClientsReportView),
  signedIn('/reports/services', ServicesReportView),
  signedIn('/reports/tax', TaxReportView),
  signedIn('/reports/aged-debtors', AgedDebtorsReportView),
  signedIn('/payroll', EmployeeListView),
  signedIn('/payroll/employees', EmployeeListView),
  signedIn('/payroll/employees/add', EmployeeCreateView),
  signedIn('/payroll/employee/:employeeId', EmployeeDetailsView),
  signedIn('/payroll/employee/:employeeId/payslips', EmployeePayslipsView),
  signedIn('/payroll/payslip/:employeeId/:runId', PayslipView),
  signedIn('/payroll/payslip/details/:employeeId/:payslipId', PayslipDetailsView),
  signedIn('/payroll/runs', PayrollRunListView),
  signedIn('/payroll/runs/create', PayrollRunCreateView),
  signedIn('/payroll/returns', TaxReturnsView),
  signedIn('/payroll/returns/reconciliation', Emp501View),
  signedIn('/payroll/returns/:period', Emp201DetailView),
  signedIn('/notifications', NotificationsView),
  signedIn('/payroll/payslips', PayslipListView),
  signedIn('/payroll/payslips/drafts', PayslipProcessingView),
  signedIn('/payroll/payslips/pending', PayslipProcessingView),
  open('/office/forms/public', PublicOfficeFormView),
  signedIn('/hr/templates', DocumentTemplatesView),
  signedIn('/hr/documentation', HrDocumentationView),
  signedIn('/hr/contracts', ContractListView),
  signedIn('/profile', ProfileView),
  signedIn('/settings/profile', ProfileView),
  signedIn('/settings/users', UserManagementView),
  signedIn('/settings/audit-log', AuditLogView),
  signedIn('/settings/roles', RoleManagementView),
  signedIn('/settings/permissions', PermissionManagementView),
  signedIn('/settings/payment-gateways', PaymentGatewaySettingsView),
  signedIn('/payroll/deductions', DeductionTypesView),
  signedIn('/payroll/allowances/types', AllowanceTypesView),
  signedIn('/payroll/leave/types', LeaveTypesView),
  signedIn('/payroll/employer-contributions', EmployerContributionTypesView),
  signedIn('/payroll/settings', PayrollSettingsView),
  signedIn('/payroll/certificates', CertificatesView),
  signedIn('/payroll/uif-declaration', UifDeclarationView),
  signedIn('/affiliates', AffiliateView),
  signedIn('/admin', AdminDashboardView),
  open('/login', LoginView),
  open('/signup', SignupView),
  open('/forgot-password', ForgotPasswordView),
  open('/reset-password', ResetPasswordView),
  open('/verify-email', VerifyEmailView),
  open('/terms', TermsView),
  open('/privacy', PrivacyView),
  open('/quotes/respond', QuoteResponseView),
  open('/contracts/sign', ContractSigningView),
  open('/acknowledge', PolicyAcknowledgementView),
  open('/accept-invite', AcceptInviteView),
  open('*', NotFoundView),
];
